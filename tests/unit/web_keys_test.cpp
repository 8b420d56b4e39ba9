// The page's key events as PC keystrokes: characters, keys without one with
// their modifiers, the keys beside the main block against the keypad's,
// Alt and Ctrl with characters, AltGr, keys that are none; text that comes
// without key events; the keys that act as a terminal's signals.
#include "web_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <ostream>
#include <string>

#include "keys.h"

namespace {

// The result of one translation flattened into plain values, so that a refused event and an
// accepted one go through the same EXPECT_EQ against the tables below.
struct Typed {
  bool some;
  int charCode;
  int scanCode;
  // The comparison takes in some as well as both codes. A refusal must therefore carry zeroed
  // codes to equal kNone, which is why the helpers return kNone itself and not whatever the key
  // held.
  bool operator==(const Typed&) const = default;
};

// The test framework finds this by argument-dependent lookup, so it has to stay in the namespace
// of Typed. Without it a failed comparison would show the raw bytes of the struct.
void PrintTo(const Typed& typed, std::ostream* os) {
  if (!typed.some) *os << "none";
  if (typed.some) *os << "{0x" << std::hex << typed.charCode << ", 0x" << typed.scanCode << "}";
}

constexpr Typed kNone = {false, 0, 0};
// A character has scan code 0. A key without one has its code in scanCode, behind a charCode of
// 0x00 or, for the keys beside the main block, 0xE0: Page Down is {0xE0, 0x51} there and {0x00,
// 0x51} from Numpad3.
constexpr Typed Ch(int code) { return {true, code, 0}; }
constexpr Typed Ext(int scan) { return {true, 0x00, scan}; }
constexpr Typed ExtE0(int scan) { return {true, 0xE0, scan}; }

constexpr int kShift = kWebShift;
constexpr int kCtrl = kWebCtrl;
constexpr int kAlt = kWebAlt;
// Both the Ctrl and the Alt bit are in here, so a row with kAltGr also checks that neither the Alt
// code nor the control character of the key wins over the typed character.
constexpr int kAltGr = kWebAltGraph | kWebCtrl | kWebAlt;  // as Windows' browsers report AltGr

struct Case {
  // Also the source of the test's name, so two rows must differ in their letters or digits, not
  // just in spaces or punctuation.
  const char* name;
  WebKeyEvent event;
  Typed typed;
};

Typed Translate(const WebKeyEvent& event) {
  // No row expects 0x55, so a field that an accepted event leaves unset shows up as a mismatch.
  DeviceKey key{0x55, 0x55};
  if (!WebKeyFromEvent(event, &key)) return kNone;
  return Typed{true, key.charCode, key.scanCode};
}

// Rows give the key's value, its physical code and the modifiers. Where modifiers compete, the row
// fixes the order: Page Down with Alt and Ctrl gives Alt's 0xA1, not Ctrl's 0x76, and a Shift
// without a code of its own falls back to the plain 0x48 of the arrow.
const Case kCases[] = {
    {"a letter", {"a", "KeyA", 0}, Ch('a')},
    {"a shifted letter", {"A", "KeyA", kShift}, Ch('A')},
    {"a digit", {"4", "Digit4", 0}, Ch('4')},
    {"the keypad's digit with Num Lock", {"9", "Numpad9", 0}, Ch('9')},
    {"Space", {" ", "Space", 0}, Ch(' ')},
    {"Enter", {"Enter", "Enter", 0}, Ch(13)},
    {"the keypad's Enter", {"Enter", "NumpadEnter", 0}, Ch(13)},
    {"Backspace", {"Backspace", "Backspace", 0}, Ch(8)},
    {"Escape", {"Escape", "Escape", 0}, Ch(27)},
    {"Tab", {"Tab", "Tab", 0}, Ch(9)},
    {"Shift-Tab", {"Tab", "Tab", kShift}, Ext(kScanShiftTab)},
    {"a code page 437 letter", {"\xc3\xa9", "KeyE", 0}, Ch(0x82)},
    {"a character outside code page 437", {"\xe2\x82\xac", "KeyE", kAltGr}, Ch(kKeyNoGlyph)},
    {"an emoji", {"\xf0\x9f\x98\x80", "", 0}, Ch(kKeyNoGlyph)},
    // The keys without a character, and the PC's codes with modifiers.
    {"F1", {"F1", "F1", 0}, Ext(0x3B)},
    {"Shift-F1", {"F1", "F1", kShift}, Ext(0x54)},
    {"Ctrl-F5", {"F5", "F5", kCtrl}, Ext(0x62)},
    {"Alt-F4", {"F4", "F4", kAlt}, Ext(0x6B)},
    {"F11, the BIOS's code", {"F11", "F11", 0}, Ext(0x85)},
    {"Alt-F12", {"F12", "F12", kAlt}, Ext(0x8C)},
    {"Page Down beside the main block", {"PageDown", "PageDown", 0}, ExtE0(0x51)},
    {"Alt-PgDn", {"PageDown", "PageDown", kAlt}, ExtE0(0xA1)},
    {"Ctrl-PgDn", {"PageDown", "PageDown", kCtrl}, ExtE0(0x76)},
    {"Alt before Ctrl", {"PageDown", "PageDown", kAlt | kCtrl}, ExtE0(0xA1)},
    {"Shift with an arrow, which the PC has no code for", {"ArrowUp", "ArrowUp", kShift}, ExtE0(0x48)},
    {"Ctrl-Home", {"Home", "Home", kCtrl}, ExtE0(0x77)},
    {"Delete", {"Delete", "Delete", 0}, ExtE0(0x53)},
    {"Alt-Insert", {"Insert", "Insert", kAlt}, ExtE0(0xA2)},
    {"the keypad's Page Down without Num Lock", {"PageDown", "Numpad3", 0}, Ext(0x51)},
    {"the keypad's Up with Ctrl", {"ArrowUp", "Numpad8", kCtrl}, Ext(0x8D)},
    {"the keypad's 5 without Num Lock", {"Clear", "Numpad5", 0}, Ext(0x4C)},
    // Alt with a character: the PC's Alt code of its key.
    {"Alt-K", {"k", "KeyK", kAlt}, Ext(0x25)},
    {"Alt with a shifted A", {"A", "KeyA", kAlt | kShift}, Ext(0x1E)},
    {"Alt with a shifted Z", {"Z", "KeyZ", kAlt | kShift}, Ext(0x2C)},
    {"Alt-1", {"1", "Digit1", kAlt}, Ext(0x78)},
    {"Alt with an equals sign", {"=", "Equal", kAlt}, Ext(0x83)},
    {"Alt-Enter", {"Enter", "Enter", kAlt}, Ext(0x1C)},
    {"Alt-Backspace", {"Backspace", "Backspace", kAlt}, Ext(0x0E)},
    {"Alt-Escape", {"Escape", "Escape", kAlt}, Ext(0x01)},
    {"Alt-Tab", {"Tab", "Tab", kAlt}, Ext(0xA5)},
    {"Alt with a character that has no Alt code", {"!", "Digit1", kAlt | kShift}, Ch('!')},
    // Ctrl with a character: the PC's control characters.
    {"Ctrl-A", {"a", "KeyA", kCtrl}, Ch(0x01)},
    {"Ctrl-Shift-A", {"A", "KeyA", kCtrl | kShift}, Ch(0x01)},
    {"Ctrl-Z", {"z", "KeyZ", kCtrl}, Ch(0x1A)},
    {"Ctrl with a letter of another script, by its key", {"\xd1\x84", "KeyA", kCtrl}, Ch(0x01)},
    {"Ctrl-2, the key of Ctrl-@", {"2", "Digit2", kCtrl}, Ext(kScanCtrlAt)},
    {"Ctrl with a left bracket is Escape", {"[", "BracketLeft", kCtrl}, Ch(27)},
    {"Ctrl with a backslash is 28", {"\\", "Backslash", kCtrl}, Ch(28)},
    {"Ctrl with a right bracket is 29", {"]", "BracketRight", kCtrl}, Ch(29)},
    {"Ctrl-6 is 30", {"6", "Digit6", kCtrl}, Ch(30)},
    {"Ctrl with a minus is 31", {"-", "Minus", kCtrl}, Ch(31)},
    {"Ctrl-Enter", {"Enter", "Enter", kCtrl}, Ch(10)},
    {"Ctrl-Backspace", {"Backspace", "Backspace", kCtrl}, Ch(127)},
    {"Ctrl-Tab", {"Tab", "Tab", kCtrl}, Ch(9)},
    {"Ctrl with a key that has no control character", {";", "Semicolon", kCtrl}, kNone},
    {"Ctrl-3, none on the PC", {"3", "Digit3", kCtrl}, kNone},
    // AltGr types a character.
    {"AltGr-Q on a German layout", {"@", "KeyQ", kAltGr}, Ch('@')},
    {"Ctrl-Alt where no AltGr is reported", {"@", "KeyQ", kCtrl | kAlt}, Ch('@')},
    // None.
    {"Shift alone", {"Shift", "ShiftLeft", kShift}, kNone},
    {"Alt alone", {"Alt", "AltLeft", kAlt}, kNone},
    {"a dead key", {"Dead", "Quote", 0}, kNone},
    {"a key of the input method", {"Process", "KeyA", 0}, kNone},
    {"an unidentified key", {"Unidentified", "", 0}, kNone},
    {"Caps Lock", {"CapsLock", "CapsLock", 0}, kNone},
    {"a key of the system's own", {"Meta", "MetaLeft", kWebMeta}, kNone},
    {"Meta with a letter", {"a", "KeyA", kWebMeta}, kNone},
    {"a media key", {"AudioVolumeUp", "AudioVolumeUp", 0}, kNone},
    {"malformed UTF-8", {"\xc3", "KeyE", 0}, kNone},
    {"two characters", {"ab", "KeyA", 0}, kNone},
    {"empty", {"", "", 0}, kNone},
};

// Each row runs as a test of its own, so one failure does not hide the others.
class WebKey : public ::testing::TestWithParam<Case> {};

TEST_P(WebKey, GivesThePcKeystroke) { EXPECT_EQ(Translate(GetParam().event), GetParam().typed); }

INSTANTIATE_TEST_SUITE_P(Events, WebKey, ::testing::ValuesIn(kCases), [](const auto& instance) {
  std::string name;
  // Parameter names may not hold spaces or punctuation, so "Shift-F1" becomes "ShiftF1". The cast
  // is needed because isalnum is undefined for a negative char.
  for (const char* c = instance.param.name; *c != '\0'; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
});

TEST(WebKeyText, EachCharacterAsTypedLineBreaksAsEnterAndNoControls) {
  struct TextCase {
    uint32_t codePoint;
    Typed typed;
  };
  // A character without a glyph is still a key, while a control is refused: 0x1F600 gives
  // kKeyNoGlyph but 0x85 gives nothing. 0x03 and 0x1C are refused too, so text cannot produce the
  // keys that WebKeySignal turns into signals.
  const TextCase cases[] = {
      {'4', Ch('4')}, {'k', Ch('k')}, {0xE9, Ch(0x82)}, {0x2554, Ch(0xC9)}, {0x1F600, Ch(kKeyNoGlyph)},
      {'\r', Ch(13)}, {'\n', Ch(13)}, {'\t', Ch(9)},    {0x03, kNone},      {0x1C, kNone},
      {0x1B, kNone},  {0x7F, kNone},  {0x85, kNone},
  };
  for (const TextCase& c : cases) {
    // Set afresh for each row, so that codes left from the row before cannot pass for this one's.
    DeviceKey key{0x55, 0x55};
    Typed typed = WebKeyFromCharacter(c.codePoint, &key) ? Typed{true, key.charCode, key.scanCode} : kNone;
    EXPECT_EQ(typed, c.typed) << "U+" << std::hex << c.codePoint;
  }
}

// The check works on the translated keystroke, not on the page's event: Ctrl with C must first
// have become {0x03, 0}. The result is a signal's number, 0 for an ordinary key, or -1 for one to
// swallow.
TEST(WebKeySignal, CtrlCInterruptsCtrlBackslashQuitsCtrlZIsDropped) {
  EXPECT_EQ(WebKeySignal(DeviceKey{0x03, 0}), SIGINT);
  EXPECT_EQ(WebKeySignal(DeviceKey{0x1C, 0}), SIGQUIT);
  // -1 keeps a dropped key apart from 0, which would let the 0x1A that Ctrl-Z translates to
  // through as input.
  EXPECT_EQ(WebKeySignal(DeviceKey{0x1A, 0}), -1);
  // Ctrl-@ is {0, 3}, no Ctrl-C; the rest are keys.
  EXPECT_EQ(WebKeySignal(DeviceKey{0x00, kScanCtrlAt}), 0);
  // The letter alone is no interrupt; it takes the control character 0x03.
  EXPECT_EQ(WebKeySignal(DeviceKey{'c', 0}), 0);
  EXPECT_EQ(WebKeySignal(DeviceKey{0xE0, 0x51}), 0);
}

}  // namespace
