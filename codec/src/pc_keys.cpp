// The PC keyboard's codes for modified keys. Taken from the scan code and
// character code tables of the BIOS keyboard service (INT 16h, functions
// 00h and 10h, the enhanced keyboard's extended codes), as IBM's AT
// technical reference gives them and W. C. Parke's "Scan Codes and Keyboard
// Character Codes" (1988) lists them.
#include <cstddef>

#include "keys.h"

namespace {

// One extended key: its own scan code and those with Shift, Ctrl and Alt;
// 0 where the PC has none.
struct PcKey {
  uint8_t plain;
  uint8_t shift;
  uint8_t ctrl;
  uint8_t alt;
};

constexpr PcKey kExtended[] = {
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},  // F2
    {0x3D, 0x56, 0x60, 0x6A},  // F3
    {0x3E, 0x57, 0x61, 0x6B},  // F4
    {0x3F, 0x58, 0x62, 0x6C},  // F5
    {0x40, 0x59, 0x63, 0x6D},  // F6
    {0x41, 0x5A, 0x64, 0x6E},  // F7
    {0x42, 0x5B, 0x65, 0x6F},  // F8
    {0x43, 0x5C, 0x66, 0x70},  // F9
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
    {0x47, 0, 0x77, 0x97},     // Home
    {0x48, 0, 0x8D, 0x98},     // Up
    {0x49, 0, 0x84, 0x99},     // Page Up
    {0x4B, 0, 0x73, 0x9B},     // Left
    {0x4C, 0, 0x8F, 0},        // keypad 5: Alt with the keypad makes a character of its own
    {0x4D, 0, 0x74, 0x9D},     // Right
    {0x4F, 0, 0x75, 0x9F},     // End
    {0x50, 0, 0x91, 0xA0},     // Down
    {0x51, 0, 0x76, 0xA1},     // Page Down
    {0x52, 0, 0x92, 0xA2},     // Insert
    {0x53, 0, 0x93, 0xA3},     // Delete
};

// Alt with a character of the main block: the scan code of its key.
struct PcAltKey {
  uint8_t character;
  uint8_t scan;
};

constexpr PcAltKey kAltKeys[] = {
    {27, 0x01},   {'1', 0x78}, {'2', 0x79}, {'3', 0x7A}, {'4', 0x7B}, {'5', 0x7C}, {'6', 0x7D},  {'7', 0x7E},
    {'8', 0x7F},  {'9', 0x80}, {'0', 0x81}, {'-', 0x82}, {'=', 0x83}, {8, 0x0E},   {9, 0xA5},    {'q', 0x10},
    {'w', 0x11},  {'e', 0x12}, {'r', 0x13}, {'t', 0x14}, {'y', 0x15}, {'u', 0x16}, {'i', 0x17},  {'o', 0x18},
    {'p', 0x19},  {'[', 0x1A}, {']', 0x1B}, {13, 0x1C},  {'a', 0x1E}, {'s', 0x1F}, {'d', 0x20},  {'f', 0x21},
    {'g', 0x22},  {'h', 0x23}, {'j', 0x24}, {'k', 0x25}, {'l', 0x26}, {';', 0x27}, {'\'', 0x28}, {'`', 0x29},
    {'\\', 0x2B}, {'z', 0x2C}, {'x', 0x2D}, {'c', 0x2E}, {'v', 0x2F}, {'b', 0x30}, {'n', 0x31},  {'m', 0x32},
    {',', 0x33},  {'.', 0x34}, {'/', 0x35},
};

}  // namespace

uint8_t KeyPcScan(uint8_t scan, int modifiers) {
  for (const PcKey& key : kExtended) {
    if (key.plain != scan) continue;
    uint8_t modified = 0;
    if (modifiers & kKeyAlt)
      modified = key.alt;
    else if (modifiers & kKeyCtrl)
      modified = key.ctrl;
    else if (modifiers & kKeyShift)
      modified = key.shift;
    return modified != 0 ? modified : scan;
  }
  return scan;
}

uint8_t KeyPcAltScan(uint8_t character) {
  if (character >= 'A' && character <= 'Z') character = static_cast<uint8_t>(character - 'A' + 'a');
  for (const PcAltKey& key : kAltKeys)
    if (key.character == character) return key.scan;
  return 0;
}
