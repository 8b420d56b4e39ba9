// The key-record table: virtual-key codes and scan codes to PC keystrokes,
// with the PC's modified codes from the codec's one table.
#include "win_keys.h"

#include "glyphs.h"
#include "keys.h"

namespace {

// A key of the PC keyboard by its virtual-key code: its make code (scan
// code set 1) and, for the keys that type one, its character.
struct PcKey {
  uint16_t virtualKey;
  uint8_t scan;
  uint8_t character;  // 0: none
};

// clang-format off
constexpr PcKey kPcKeys[] = {
    {0x08, 0x0E, 8},   {0x09, 0x0F, 9},   {0x0D, 0x1C, 13},  {0x1B, 0x01, 27},  // Backspace Tab Enter Esc
    {0x20, 0x39, ' '},                                                        // Space
    {0x0C, 0x4C, 0},                                                          // keypad 5 without Num Lock
    {0x21, 0x49, 0},   {0x22, 0x51, 0},   {0x23, 0x4F, 0},   {0x24, 0x47, 0},   // PgUp PgDn End Home
    {0x25, 0x4B, 0},   {0x26, 0x48, 0},   {0x27, 0x4D, 0},   {0x28, 0x50, 0},   // Left Up Right Down
    {0x2D, 0x52, 0},   {0x2E, 0x53, 0},                                       // Insert Delete
    {0x70, 0x3B, 0},   {0x71, 0x3C, 0},   {0x72, 0x3D, 0},   {0x73, 0x3E, 0},   // F1-F4
    {0x74, 0x3F, 0},   {0x75, 0x40, 0},   {0x76, 0x41, 0},   {0x77, 0x42, 0},   // F5-F8
    {0x78, 0x43, 0},   {0x79, 0x44, 0},   {0x7A, 0x57, 0},   {0x7B, 0x58, 0},   // F9-F12
};

// The make codes of the keypad's digit keys (7 8 9, 4 5 6, 1 2 3, 0),
// which carry Home, the arrows, Page Up and Down, End and Insert without
// Num Lock.
constexpr uint8_t kKeypadDigitScans[] = {0x47, 0x48, 0x49, 0x4B, 0x4C, 0x4D, 0x4F, 0x50, 0x51, 0x52};
// clang-format on

constexpr uint16_t kVkDigitTwo = 0x32;  // the key of Ctrl-@
constexpr uint16_t kVkNumpad0 = 0x60;   // VK_NUMPAD0-VK_NUMPAD9, with Num Lock on
constexpr uint16_t kVkNumpad9 = 0x69;
constexpr uint8_t kMakeF11 = 0x57;
constexpr uint8_t kMakeF12 = 0x58;
constexpr uint16_t kHighSurrogateFirst = 0xD800;
constexpr uint16_t kLowSurrogateFirst = 0xDC00;
constexpr uint16_t kLowSurrogateLast = 0xDFFF;

constexpr uint32_t kAlt = kWinLeftAltPressed | kWinRightAltPressed;
constexpr uint32_t kCtrl = kWinLeftCtrlPressed | kWinRightCtrlPressed;

const PcKey* FindByVirtualKey(uint16_t virtualKey) {
  for (const PcKey& pcKey : kPcKeys)
    if (pcKey.virtualKey == virtualKey) return &pcKey;
  return nullptr;
}

// A key without a character by its make code alone, for an event that
// names no virtual key.
const PcKey* FindByScan(uint16_t scan) {
  for (const PcKey& pcKey : kPcKeys)
    if (pcKey.character == 0 && pcKey.scan == scan) return &pcKey;
  return nullptr;
}

bool Held(const WinKeyEvent& event, uint32_t keys) { return (event.controlKeyState & keys) != 0; }

// Alt, not AltGr (which the console reports as right Alt with left Ctrl).
bool AltAlone(const WinKeyEvent& event) { return Held(event, kAlt) && !Held(event, kCtrl); }

// Alt held with a keypad digit key: a character being composed.
bool Composing(const WinKeyEvent& event) {
  if (!AltAlone(event) || Held(event, kWinEnhancedKey)) return false;
  if (event.virtualKeyCode >= kVkNumpad0 && event.virtualKeyCode <= kVkNumpad9) return true;
  for (uint8_t scan : kKeypadDigitScans)
    if (event.virtualScanCode == scan) return true;
  return false;
}

int Modifiers(const WinKeyEvent& event) {
  int modifiers = 0;
  if (Held(event, kWinShiftPressed)) modifiers |= kKeyShift;
  if (Held(event, kCtrl)) modifiers |= kKeyCtrl;
  if (Held(event, kAlt)) modifiers |= kKeyAlt;
  return modifiers;
}

int Repeats(const WinKeyEvent& event) { return event.repeatCount == 0 ? 1 : event.repeatCount; }

int Give(DeviceKey* key, uint8_t charCode, uint8_t scanCode, int repeats) {
  *key = DeviceKey{charCode, scanCode};
  return repeats;
}

// The keystroke of a typed character; withModifiers applies the PC's codes
// for Alt and Shift-Tab.
int CharacterKey(const WinKeyEvent& event, uint16_t character, bool withModifiers, DeviceKey* key) {
  int repeats = Repeats(event);
  if (character >= kHighSurrogateFirst && character < kLowSurrogateFirst) return 0;  // its low half is the key
  if (character >= kLowSurrogateFirst && character <= kLowSurrogateLast) return Give(key, kKeyNoGlyph, 0, repeats);
  if (withModifiers && character < 0x80) {
    if (AltAlone(event))
      if (uint8_t scan = KeyPcAltScan(static_cast<uint8_t>(character))) return Give(key, 0x00, scan, repeats);
    if (character == 9 && Held(event, kWinShiftPressed) && !Held(event, kAlt | kCtrl))
      return Give(key, 0x00, kScanShiftTab, repeats);
  }
  int byte = GlyphFromCodePoint(character);
  return Give(key, byte < 0 ? kKeyNoGlyph : static_cast<uint8_t>(byte), 0, repeats);
}

// The BIOS's codes for F11 and F12, which differ from their make codes.
uint8_t BiosScan(uint8_t make) {
  if (make == kMakeF11) return kScanF11;
  if (make == kMakeF12) return kScanF12;
  return make;
}

}  // namespace

int WinKeyFromEvent(const WinKeyEvent& event, DeviceKey* key) {
  if (!event.keyDown)
    return event.virtualKeyCode == kWinVkMenu && event.character != 0 ? CharacterKey(event, event.character, false, key)
                                                                      : 0;
  if (Composing(event)) return 0;
  if (event.character != 0) return CharacterKey(event, event.character, true, key);
  if (event.virtualKeyCode == kVkDigitTwo && Held(event, kCtrl) && !Held(event, kAlt))
    return Give(key, 0x00, kScanCtrlAt, Repeats(event));
  const PcKey* pcKey =
      event.virtualKeyCode != 0 ? FindByVirtualKey(event.virtualKeyCode) : FindByScan(event.virtualScanCode);
  if (pcKey == nullptr) return 0;  // a dead key, a modifier, a lock key, ...
  if (pcKey->character != 0) return CharacterKey(event, pcKey->character, true, key);
  uint8_t prefix = Held(event, kWinEnhancedKey) ? 0xE0 : 0x00;
  return Give(key, prefix, KeyPcScan(BiosScan(pcKey->scan), Modifiers(event)), Repeats(event));
}
