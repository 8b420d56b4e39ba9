// The Windows console's key events as PC keystrokes: characters, keys
// without one, enhanced keys, AltGr, modifiers alone, key-ups and repeats.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "win_keys.h"

namespace {

struct Typed {
  int count;  // keystrokes; 0 for none
  int charCode;
  int scanCode;
  bool operator==(const Typed&) const = default;
};

void PrintTo(const Typed& typed, std::ostream* os) {
  *os << typed.count << " x {0x" << std::hex << typed.charCode << ", 0x" << typed.scanCode << "}";
}

constexpr Typed kNone = {0, 0, 0};
Typed Ch(int code, int count = 1) { return {count, code, 0}; }
Typed Ext(int scan) { return {1, 0x00, scan}; }
Typed ExtE0(int scan) { return {1, 0xE0, scan}; }

constexpr uint32_t kAltGr = kWinRightAltPressed | kWinLeftCtrlPressed;

WinKeyEvent Down(uint16_t virtualKey, uint16_t scan, uint16_t character, uint32_t state = 0) {
  return WinKeyEvent{true, 1, virtualKey, scan, character, state};
}

Typed Translate(const WinKeyEvent& event) {
  DeviceKey key{0x55, 0x55};
  int count = WinKeyFromEvent(event, &key);
  if (count == 0) return kNone;
  return Typed{count, key.charCode, key.scanCode};
}

struct Case {
  const char* name;
  WinKeyEvent event;
  Typed typed;
};

const Case kCases[] = {
    {"a letter", Down(0x41, 0x1E, 'a'), Ch('a')},
    {"a shifted letter", Down(0x41, 0x1E, 'A', kWinShiftPressed), Ch('A')},
    {"Ctrl-A is 1", Down(0x41, 0x1E, 0x01, kWinLeftCtrlPressed), Ch(0x01)},
    {"Enter is 13", Down(0x0D, 0x1C, 13), Ch(13)},
    {"Backspace is 8", Down(0x08, 0x0E, 8), Ch(8)},
    {"keypad Enter, enhanced, is still 13", Down(0x0D, 0x1C, 13, kWinEnhancedKey), Ch(13)},
    {"keypad slash, enhanced, is still the slash", Down(0x6F, 0x35, '/', kWinEnhancedKey), Ch('/')},
    {"a code page 437 letter", Down(0x00, 0x00, 0x00E9), Ch(0x82)},
    {"a box-drawing character", Down(0x00, 0x00, 0x2554), Ch(0xC9)},
    {"a character outside code page 437", Down(0x00, 0x00, 0x20AC), kNone},
    {"a high surrogate", Down(0x00, 0x00, 0xD83D), kNone},
    {"a low surrogate", Down(0x00, 0x00, 0xDE00), kNone},
    {"AltGr with Q on a German layout", Down(0x51, 0x10, '@', kAltGr), Ch('@')},
    {"AltGr with a character of code page 437", Down(0xDB, 0x0C, 0x00DF, kAltGr), Ch(0xE1)},
    {"AltGr with a character outside it", Down(0x45, 0x12, 0x20AC, kAltGr), kNone},
    {"Alt with a letter gives the letter", Down(0x58, 0x2D, 'x', kWinLeftAltPressed), Ch('x')},
    // Reported so by Wine's console for a lone ESC byte.
    {"Escape without a character is 27", Down(0x1B, 0x01, 0), Ch(27)},
    {"Enter without a character is 13", Down(0x0D, 0x1C, 0), Ch(13)},
    {"Tab without a character is 9", Down(0x09, 0x0F, 0), Ch(9)},
    {"F1", Down(0x70, 0x3B, 0), Ext(0x3B)},
    {"F10", Down(0x79, 0x44, 0), Ext(0x44)},
    {"F11 by the BIOS's code", Down(0x7A, 0x57, 0), Ext(kWinScanF11)},
    {"F12 by the BIOS's code", Down(0x7B, 0x58, 0), Ext(kWinScanF12)},
    {"Shift-F3 as F3", Down(0x72, 0x3D, 0, kWinShiftPressed), Ext(0x3D)},
    {"keypad Home without Num Lock", Down(0x24, 0x47, 0), Ext(0x47)},
    {"keypad 5 without Num Lock", Down(0x0C, 0x4C, 0), Ext(0x4C)},
    {"keypad Delete without Num Lock", Down(0x2E, 0x53, 0), Ext(0x53)},
    // Wine's console sets no ENHANCED_KEY on the keys it reads from a terminal.
    {"an arrow without the enhanced flag", Down(0x26, 0x48, 0), Ext(0x48)},
    {"the grey Up", Down(0x26, 0x48, 0, kWinEnhancedKey), ExtE0(0x48)},
    {"the grey Page Down", Down(0x22, 0x51, 0, kWinEnhancedKey), ExtE0(0x51)},
    {"the grey Insert", Down(0x2D, 0x52, 0, kWinEnhancedKey), ExtE0(0x52)},
    {"Ctrl with the grey Left as Left", Down(0x25, 0x4B, 0, kWinEnhancedKey | kWinLeftCtrlPressed), ExtE0(0x4B)},
    {"a key without character by its scan code alone", Down(0x00, 0x3F, 0), Ext(0x3F)},
    {"Page Down without a scan code, by its virtual key", Down(0x22, 0x00, 0), Ext(0x51)},
    {"F12 without a scan code, by its virtual key", Down(0x7B, 0x00, 0), Ext(kWinScanF12)},
    {"the grey End without a scan code", Down(0x23, 0x00, 0, kWinEnhancedKey), ExtE0(0x4F)},
    // Wine's console gives this for the VT220 Home and End, ESC [ 1 ~ and ESC [ 4 ~.
    {"neither character, scan code nor known key", Down(0x00, 0x00, 0), kNone},
    {"an unknown virtual key without a scan code", Down(0xB3, 0x00, 0), kNone},
    {"Shift alone", Down(kWinVkShift, 0x2A, 0, kWinShiftPressed), kNone},
    {"Ctrl alone", Down(kWinVkControl, 0x1D, 0, kWinLeftCtrlPressed), kNone},
    {"right Ctrl alone", Down(kWinVkControl, 0x1D, 0, kWinRightCtrlPressed | kWinEnhancedKey), kNone},
    {"Alt alone", Down(kWinVkMenu, 0x38, 0, kWinLeftAltPressed), kNone},
    {"Caps Lock", Down(0x14, 0x3A, 0), kNone},
    {"Num Lock", Down(0x90, 0x45, 0, kWinEnhancedKey), kNone},
    {"Scroll Lock", Down(0x91, 0x46, 0), kNone},
    {"the left Windows key", Down(0x5B, 0x5B, 0, kWinEnhancedKey), kNone},
    {"Pause", Down(0x13, 0x45, 0), kNone},
    {"Print Screen", Down(0x2C, 0x37, 0, kWinEnhancedKey), kNone},
    {"a key-up", WinKeyEvent{false, 1, 0x41, 0x1E, 'a', 0}, kNone},
    {"the key-up of an extended key", WinKeyEvent{false, 1, 0x26, 0x48, 0, kWinEnhancedKey}, kNone},
    // Alt held, 1 3 0 on the keypad, Alt released: the character comes with the release.
    {"a character composed with Alt and the keypad", WinKeyEvent{false, 1, kWinVkMenu, 0x38, 0x00E9, 0}, Ch(0x82)},
    {"the release of Alt alone", WinKeyEvent{false, 1, kWinVkMenu, 0x38, 0, 0}, kNone},
    {"a repeat count", WinKeyEvent{true, 3, 0x4B, 0x25, 'k', 0}, Ch('k', 3)},
    {"a repeated arrow", WinKeyEvent{true, 5, 0x28, 0x50, 0, kWinEnhancedKey}, Typed{5, 0xE0, 0x50}},
    {"a repeat count of 0 is one press", WinKeyEvent{true, 0, 0x4E, 0x31, 'n', 0}, Ch('n')},
};

TEST(WinKeyFromEvent, TurnsEachKindOfKeyEventIntoItsKeystrokes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Translate(c.event), c.typed);
  }
}

// Every key of the PC keyboard that has no character reports its scan code
// (F11 and F12 the BIOS's), from its scan code or, where the event has
// none, from its virtual-key code alike.
TEST(WinKeyFromEvent, KeysWithoutCharacterFromScanCodeOrVirtualKeyAlike) {
  struct Key {
    uint16_t virtualKey;
    uint16_t make;
    int scan;
  };
  const Key keys[] = {
      {0x21, 0x49, 0x49}, {0x22, 0x51, 0x51}, {0x23, 0x4F, 0x4F}, {0x24, 0x47, 0x47}, {0x25, 0x4B, 0x4B},
      {0x26, 0x48, 0x48}, {0x27, 0x4D, 0x4D}, {0x28, 0x50, 0x50}, {0x2D, 0x52, 0x52}, {0x2E, 0x53, 0x53},
      {0x0C, 0x4C, 0x4C}, {0x70, 0x3B, 0x3B}, {0x71, 0x3C, 0x3C}, {0x72, 0x3D, 0x3D}, {0x73, 0x3E, 0x3E},
      {0x74, 0x3F, 0x3F}, {0x75, 0x40, 0x40}, {0x76, 0x41, 0x41}, {0x77, 0x42, 0x42}, {0x78, 0x43, 0x43},
      {0x79, 0x44, 0x44}, {0x7A, 0x57, 0x85}, {0x7B, 0x58, 0x86},
  };
  for (const Key& key : keys) {
    SCOPED_TRACE(testing::Message() << "virtual key 0x" << std::hex << key.virtualKey);
    EXPECT_EQ(Translate(Down(key.virtualKey, key.make, 0)), Ext(key.scan));
    EXPECT_EQ(Translate(Down(key.virtualKey, 0, 0)), Ext(key.scan));
    EXPECT_EQ(Translate(Down(key.virtualKey, key.make, 0, kWinEnhancedKey)), ExtE0(key.scan));
  }
}

// The printable ASCII characters come through as they are, whatever
// modifier flags the layout set to type them.
TEST(WinKeyFromEvent, PrintableAsciiAsItIsUnderAnyModifiers) {
  const uint32_t states[] = {0, kWinShiftPressed, kAltGr, kWinLeftAltPressed, kWinRightCtrlPressed};
  for (uint16_t character = 0x20; character < 0x7F; ++character)
    for (uint32_t state : states) EXPECT_EQ(Translate(Down(0x41, 0x1E, character, state)), Ch(character));
}

}  // namespace
