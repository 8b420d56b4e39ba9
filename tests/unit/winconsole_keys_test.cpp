// The Windows console's key events as PC keystrokes: characters, keys
// without one, enhanced keys, AltGr, modifiers alone, key-ups and repeats.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "keys.h"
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
    {"a character outside code page 437", Down(0x00, 0x00, 0x20AC), Ch(kKeyNoGlyph)},
    {"a high surrogate, whose low half is the key", Down(0x00, 0x00, 0xD83D), kNone},
    {"a low surrogate", Down(0x00, 0x00, 0xDE00), Ch(kKeyNoGlyph)},
    {"AltGr with Q on a German layout", Down(0x51, 0x10, '@', kAltGr), Ch('@')},
    {"AltGr with a character of code page 437", Down(0xDB, 0x0C, 0x00DF, kAltGr), Ch(0xE1)},
    {"AltGr with a character outside it", Down(0x45, 0x12, 0x20AC, kAltGr), Ch(kKeyNoGlyph)},
    {"Alt with a letter", Down(0x58, 0x2D, 'x', kWinLeftAltPressed), Ext(0x2D)},
    {"right Alt without Ctrl is Alt", Down(0x58, 0x2D, 'X', kWinRightAltPressed | kWinShiftPressed), Ext(0x2D)},
    {"Alt with a digit", Down(0x31, 0x02, '1', kWinLeftAltPressed), Ext(0x78)},
    {"Alt with Escape", Down(0x1B, 0x01, 27, kWinLeftAltPressed), Ext(0x01)},
    {"Alt with a character that has no Alt code", Down(0x00, 0x00, 0x00E9, kWinLeftAltPressed), Ch(0x82)},
    {"Shift-Tab", Down(0x09, 0x0F, 9, kWinShiftPressed), Ext(kScanShiftTab)},
    {"Shift-Tab without a character", Down(0x09, 0x0F, 0, kWinShiftPressed), Ext(kScanShiftTab)},
    {"Ctrl-2, the key of Ctrl-@", Down(0x32, 0x03, 0, kWinLeftCtrlPressed | kWinShiftPressed), Ext(kScanCtrlAt)},
    {"Ctrl with a digit that has no control character", Down(0x31, 0x02, 0, kWinLeftCtrlPressed), kNone},
    // Reported so by Wine's console for a lone ESC byte.
    {"Escape without a character is 27", Down(0x1B, 0x01, 0), Ch(27)},
    {"Enter without a character is 13", Down(0x0D, 0x1C, 0), Ch(13)},
    {"Tab without a character is 9", Down(0x09, 0x0F, 0), Ch(9)},
    {"F1", Down(0x70, 0x3B, 0), Ext(0x3B)},
    {"F10", Down(0x79, 0x44, 0), Ext(0x44)},
    {"F11 by the BIOS's code", Down(0x7A, 0x57, 0), Ext(kScanF11)},
    {"F12 by the BIOS's code", Down(0x7B, 0x58, 0), Ext(kScanF12)},
    {"Shift-F3", Down(0x72, 0x3D, 0, kWinShiftPressed), Ext(0x56)},
    {"Ctrl-F1", Down(0x70, 0x3B, 0, kWinRightCtrlPressed), Ext(0x5E)},
    {"Alt-F1", Down(0x70, 0x3B, 0, kWinLeftAltPressed), Ext(0x68)},
    {"Alt-F12", Down(0x7B, 0x58, 0, kWinLeftAltPressed), Ext(0x8C)},
    {"Shift with an arrow, which has no code of its own", Down(0x26, 0x48, 0, kWinShiftPressed | kWinEnhancedKey),
     ExtE0(0x48)},
    {"Alt with the grey Up", Down(0x26, 0x48, 0, kWinLeftAltPressed | kWinEnhancedKey), ExtE0(0x98)},
    {"Ctrl with the grey Page Down", Down(0x22, 0x51, 0, kWinLeftCtrlPressed | kWinEnhancedKey), ExtE0(0x76)},
    {"keypad Home without Num Lock", Down(0x24, 0x47, 0), Ext(0x47)},
    {"keypad 5 without Num Lock", Down(0x0C, 0x4C, 0), Ext(0x4C)},
    {"keypad Delete without Num Lock", Down(0x2E, 0x53, 0), Ext(0x53)},
    // Wine's console sets no ENHANCED_KEY on the keys it reads from a terminal.
    {"an arrow without the enhanced flag", Down(0x26, 0x48, 0), Ext(0x48)},
    {"the grey Up", Down(0x26, 0x48, 0, kWinEnhancedKey), ExtE0(0x48)},
    {"the grey Page Down", Down(0x22, 0x51, 0, kWinEnhancedKey), ExtE0(0x51)},
    {"the grey Insert", Down(0x2D, 0x52, 0, kWinEnhancedKey), ExtE0(0x52)},
    {"Ctrl with the grey Left", Down(0x25, 0x4B, 0, kWinEnhancedKey | kWinLeftCtrlPressed), ExtE0(0x73)},
    {"a key without character by its scan code alone", Down(0x00, 0x3F, 0), Ext(0x3F)},
    {"a character key's scan code alone", Down(0x00, 0x10, 0), kNone},
    {"Page Down without a scan code, by its virtual key", Down(0x22, 0x00, 0), Ext(0x51)},
    {"F12 without a scan code, by its virtual key", Down(0x7B, 0x00, 0), Ext(kScanF12)},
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
    {"the right Windows key", Down(0x5C, 0x5C, 0, kWinEnhancedKey), kNone},
    {"the Applications key", Down(0x5D, 0x5D, 0, kWinEnhancedKey), kNone},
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
// modifier flags other than Alt alone the layout set to type them.
TEST(WinKeyFromEvent, PrintableAsciiAsItIsUnderAnyModifiers) {
  const uint32_t states[] = {0, kWinShiftPressed, kAltGr, kWinRightCtrlPressed};
  for (uint16_t character = 0x20; character < 0x7F; ++character)
    for (uint32_t state : states) EXPECT_EQ(Translate(Down(0x41, 0x1E, character, state)), Ch(character));
}

// Whole input-record sequences as a console delivers them, key-ups and
// modifier events included, and the keys they make.
WinKeyEvent Up(uint16_t virtualKey, uint16_t scan, uint16_t character, uint32_t state = 0) {
  return WinKeyEvent{false, 1, virtualKey, scan, character, state};
}

std::vector<Typed> Play(const std::vector<WinKeyEvent>& events) {
  std::vector<Typed> keys;
  for (const WinKeyEvent& event : events) {
    Typed typed = Translate(event);
    if (typed.count > 0) keys.push_back(typed);
  }
  return keys;
}

struct Sequence {
  const char* name;
  std::vector<WinKeyEvent> events;
  std::vector<Typed> keys;
};

constexpr uint16_t kVkOem6 = 0xDD;    // the key right of P: the acute dead key on a German layout
constexpr uint16_t kVkPacket = 0xE7;  // a character with no key of its own
constexpr uint32_t kLeftAlt = kWinLeftAltPressed;
constexpr uint32_t kNumLock = kWinNumLockOn;

const Sequence kSequences[] = {
    // A dead key is a key-down with its VK_OEM_* code and no character, no
    // Ctrl held; the character it composes comes with the next key (as
    // PowerShell's PSReadLine tells them apart, pull request 945).
    {"a dead key then a letter",
     {Down(kVkOem6, 0x0D, 0), Up(kVkOem6, 0x0D, 0), Down(0x45, 0x12, 0x00E9), Up(0x45, 0x12, 0x00E9)},
     {Ch(0x82)}},
    {"a dead key then a space gives the accent itself",
     {Down(kVkOem6, 0x0D, 0), Up(kVkOem6, 0x0D, 0), Down(0x20, 0x39, 0x00B4), Up(0x20, 0x39, 0x00B4)},
     {Ch(kKeyNoGlyph)}},
    // Alt held while 0 2 3 3 are typed on the keypad, then released: the
    // digits' key-downs carry no character, and the release of Alt (VK_MENU)
    // carries the composed one (the console documentation's
    // KEY_EVENT_RECORD, and Windows Terminal issue 3323's records).
    {"Alt+0233 with Num Lock on",
     {Down(kWinVkMenu, 0x38, 0, kLeftAlt | kNumLock), Down(0x60, 0x52, 0, kLeftAlt | kNumLock),
      Up(0x60, 0x52, 0, kLeftAlt | kNumLock), Down(0x62, 0x50, 0, kLeftAlt | kNumLock),
      Up(0x62, 0x50, 0, kLeftAlt | kNumLock), Down(0x63, 0x51, 0, kLeftAlt | kNumLock),
      Up(0x63, 0x51, 0, kLeftAlt | kNumLock), Down(0x63, 0x51, 0, kLeftAlt | kNumLock),
      Up(0x63, 0x51, 0, kLeftAlt | kNumLock), Up(kWinVkMenu, 0x38, 0x00E9, kNumLock)},
     {Ch(0x82)}},
    // Without Num Lock the same keys are Insert, Down and Page Down twice.
    {"Alt+0233 with Num Lock off",
     {Down(kWinVkMenu, 0x38, 0, kLeftAlt), Down(0x2D, 0x52, 0, kLeftAlt), Up(0x2D, 0x52, 0, kLeftAlt),
      Down(0x28, 0x50, 0, kLeftAlt), Up(0x28, 0x50, 0, kLeftAlt), Down(0x22, 0x51, 0, kLeftAlt),
      Up(0x22, 0x51, 0, kLeftAlt), Down(0x22, 0x51, 0, kLeftAlt), Up(0x22, 0x51, 0, kLeftAlt),
      Up(kWinVkMenu, 0x38, 0x00E9, 0)},
     {Ch(0x82)}},
    {"Alt with the grey Page Down is no composition",
     {Down(kWinVkMenu, 0x38, 0, kLeftAlt), Down(0x22, 0x51, 0, kLeftAlt | kWinEnhancedKey),
      Up(0x22, 0x51, 0, kLeftAlt | kWinEnhancedKey), Up(kWinVkMenu, 0x38, 0, 0)},
     {ExtE0(0xA1)}},
    // AltGr arrives as left Ctrl, then right Alt with left Ctrl held; on a
    // German layout AltGr with Q types @ (the console documentation's
    // dwControlKeyState).
    {"AltGr with Q on a German layout",
     {Down(kWinVkControl, 0x1D, 0, kWinLeftCtrlPressed), Down(kWinVkMenu, 0x38, 0, kAltGr | kWinEnhancedKey),
      Down(0x51, 0x10, '@', kAltGr), Up(0x51, 0x10, '@', kAltGr), Up(kWinVkMenu, 0x38, 0, kWinEnhancedKey),
      Up(kWinVkControl, 0x1D, 0, 0)},
     {Ch('@')}},
    {"AltGr with E on a German layout, the euro sign",
     {Down(kWinVkControl, 0x1D, 0, kWinLeftCtrlPressed), Down(kWinVkMenu, 0x38, 0, kAltGr | kWinEnhancedKey),
      Down(0x45, 0x12, 0x20AC, kAltGr), Up(0x45, 0x12, 0x20AC, kAltGr)},
     {Ch(kKeyNoGlyph)}},
    // The Applications key (VK_APPS), an enhanced key with no character.
    {"the Applications key", {Down(0x5D, 0x5D, 0, kWinEnhancedKey), Up(0x5D, 0x5D, 0, kWinEnhancedKey)}, {}},
    // A character beyond the Basic Multilingual Plane comes as its two
    // UTF-16 halves, typed as VK_PACKET events or pasted as releases of Alt
    // (as the pager less found them, its issue 391): one key either way.
    {"a surrogate pair typed",
     {Down(kVkPacket, 0, 0xD83D), Up(kVkPacket, 0, 0xD83D), Down(kVkPacket, 0, 0xDE00), Up(kVkPacket, 0, 0xDE00)},
     {Ch(kKeyNoGlyph)}},
    {"a surrogate pair pasted",
     {Down(kWinVkMenu, 0x38, 0, kLeftAlt), Up(kWinVkMenu, 0x38, 0xD83D, 0), Down(kWinVkMenu, 0x38, 0, kLeftAlt),
      Up(kWinVkMenu, 0x38, 0xDE00, 0)},
     {Ch(kKeyNoGlyph)}},
    {"Alt-q",
     {Down(kWinVkMenu, 0x38, 0, kLeftAlt), Down(0x51, 0x10, 'q', kLeftAlt), Up(0x51, 0x10, 'q', kLeftAlt),
      Up(kWinVkMenu, 0x38, 0, 0)},
     {Ext(0x10)}},
    {"Shift-Tab",
     {Down(kWinVkShift, 0x2A, 0, kWinShiftPressed), Down(0x09, 0x0F, 9, kWinShiftPressed),
      Up(0x09, 0x0F, 9, kWinShiftPressed), Up(kWinVkShift, 0x2A, 0, 0)},
     {Ext(kScanShiftTab)}},
    {"Ctrl-@ as Ctrl, Shift and 2",
     {Down(kWinVkControl, 0x1D, 0, kWinLeftCtrlPressed),
      Down(kWinVkShift, 0x2A, 0, kWinLeftCtrlPressed | kWinShiftPressed),
      Down(0x32, 0x03, 0, kWinLeftCtrlPressed | kWinShiftPressed)},
     {Ext(kScanCtrlAt)}},
};

TEST(WinKeyFromEvent, RecordSequencesOfRealKeyboards) {
  for (const Sequence& c : kSequences) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Play(c.events), c.keys);
  }
}

}  // namespace
