// The cell conversion: code page 437 glyphs and text-mode attributes.
#include "win_cells.h"

#include "glyphs.h"

WinCell WinCellFromDevice(DeviceCell cell) {
  auto character = static_cast<uint16_t>(GlyphCodePoint(cell.character));
  auto attribute = static_cast<uint16_t>(cell.attribute & kWinAttributeColours);
  return WinCell{character, attribute};
}

WinCell WinBlankCell(uint16_t attribute) { return WinCell{' ', attribute}; }
