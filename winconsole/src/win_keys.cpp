// The key-record table: virtual-key codes and scan codes to PC keystrokes.
#include "win_keys.h"

#include "glyphs.h"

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

// Keys that put nothing in the PC keyboard's buffer: Shift, Ctrl, Alt,
// Pause, Caps Lock, Print Screen, the Windows keys, Num Lock, Scroll Lock,
// and the left and right forms of Shift, Ctrl and Alt.
constexpr uint16_t kSilentKeys[] = {
    0x10, 0x11, 0x12, 0x13, 0x14, 0x2C, 0x5B, 0x5C,
    0x90, 0x91, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5,
};
// clang-format on

constexpr uint8_t kMakeF11 = 0x57;
constexpr uint8_t kMakeF12 = 0x58;

const PcKey* FindPcKey(uint16_t virtualKey) {
  for (const PcKey& pcKey : kPcKeys)
    if (pcKey.virtualKey == virtualKey) return &pcKey;
  return nullptr;
}

bool IsSilent(uint16_t virtualKey) {
  for (uint16_t silent : kSilentKeys)
    if (silent == virtualKey) return true;
  return false;
}

int Repeats(const WinKeyEvent& event) { return event.repeatCount == 0 ? 1 : event.repeatCount; }

// The keystroke of a typed character; 0 when code page 437 has no byte for it.
int CharacterKey(const WinKeyEvent& event, DeviceKey* key) {
  int byte = GlyphFromCodePoint(event.character);
  if (byte < 0) return 0;
  *key = DeviceKey{static_cast<uint8_t>(byte), 0};
  return Repeats(event);
}

// The PC's code for the BIOS's F11 and F12, which differ from their make codes.
uint8_t BiosScan(uint8_t scan) {
  if (scan == kMakeF11) return kWinScanF11;
  if (scan == kMakeF12) return kWinScanF12;
  return scan;
}

}  // namespace

int WinKeyFromEvent(const WinKeyEvent& event, DeviceKey* key) {
  if (!event.keyDown) return event.virtualKeyCode == kWinVkMenu && event.character != 0 ? CharacterKey(event, key) : 0;
  if (IsSilent(event.virtualKeyCode)) return 0;
  if (event.character != 0) return CharacterKey(event, key);
  const PcKey* pcKey = FindPcKey(event.virtualKeyCode);
  if (pcKey != nullptr && pcKey->character != 0) {
    *key = DeviceKey{pcKey->character, 0};
    return Repeats(event);
  }
  // The console's scan codes are make codes of set 1, at most 0x7F; a
  // larger one is no PC key.
  uint16_t scan = event.virtualScanCode != 0 ? event.virtualScanCode : (pcKey != nullptr ? pcKey->scan : 0);
  if (scan == 0 || scan > 0x7F) return 0;
  uint8_t prefix = (event.controlKeyState & kWinEnhancedKey) != 0 ? 0xE0 : 0x00;
  *key = DeviceKey{prefix, BiosScan(static_cast<uint8_t>(scan))};
  return Repeats(event);
}
