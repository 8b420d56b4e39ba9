// One grid cell as the Windows console stores it: a UTF-16 code unit and a
// console attribute. Pure, so it is tested without a console.
#pragma once

#include <cstdint>

#include "device.h"

// The console's attribute bits that share the text-mode layout: bits 0-3
// the foreground (bit 3 bright), bits 4-6 the background. Bit 7 is the
// background's intensity there, where text mode has blink.
constexpr uint16_t kWinAttributeColours = 0x007F;
constexpr uint16_t kWinBlinkBit = 0x0080;

// A cell in the layout of the console's CHAR_INFO: the character as one
// UTF-16 code unit, then the attribute.
struct WinCell {
  uint16_t character;
  uint16_t attribute;
};

inline bool operator==(WinCell a, WinCell b) { return a.character == b.character && a.attribute == b.attribute; }

// The console cell that draws cell: its code page 437 glyph (every one lies
// in the Basic Multilingual Plane, so one code unit holds it; bytes 0 and
// 32 are the space) and its attribute without bit 7. The console has no
// blink, and passing the bit on would turn the background bright, a colour
// the cell never had; so a blinking cell shows steady in its colours.
WinCell WinCellFromDevice(DeviceCell cell);

// A blank in attribute, for the part of a window that lies outside the grid.
WinCell WinBlankCell(uint16_t attribute);
