// Grid cells as Windows console cells: the code page 437 glyph as one UTF-16
// code unit, the text-mode attribute as the console's.
#include <gtest/gtest.h>

#include "glyphs.h"
#include "win_cells.h"

namespace {

// The console's attribute bits, as documented for CHAR_INFO.
constexpr uint16_t kForegroundBlue = 0x0001;
constexpr uint16_t kForegroundGreen = 0x0002;
constexpr uint16_t kForegroundRed = 0x0004;
constexpr uint16_t kForegroundIntensity = 0x0008;
constexpr uint16_t kBackgroundBlue = 0x0010;
constexpr uint16_t kBackgroundGreen = 0x0020;
constexpr uint16_t kBackgroundRed = 0x0040;

TEST(WinCellFromDevice, EveryByteIsItsGlyphInOneCodeUnit) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    uint32_t glyph = GlyphCodePoint(static_cast<uint8_t>(byte));
    ASSERT_LT(glyph, 0xD800u) << "not one code unit";
    WinCell cell = WinCellFromDevice(DeviceCell{static_cast<uint8_t>(byte), 0x1F});
    EXPECT_EQ(cell.character, glyph);
    // No control reaches the console: each is drawn as its symbol.
    EXPECT_GE(cell.character, 0x20);
  }
  EXPECT_EQ(WinCellFromDevice(DeviceCell{0, 0x1F}).character, ' ');
  EXPECT_EQ(WinCellFromDevice(DeviceCell{0xB0, 0x1F}).character, 0x2591);  // light shade
}

TEST(WinCellFromDevice, TheColoursKeepTheirBitsAndBlinkIsDropped) {
  struct Case {
    uint8_t textAttribute;
    uint16_t console;
  };
  const Case cases[] = {
      {0x07, kForegroundRed | kForegroundGreen | kForegroundBlue},
      {0x1F, kBackgroundBlue | kForegroundIntensity | kForegroundRed | kForegroundGreen | kForegroundBlue},
      {0x0F, kForegroundIntensity | kForegroundRed | kForegroundGreen | kForegroundBlue},
      {0x34, kBackgroundGreen | kBackgroundBlue | kForegroundRed},  // red on cyan
      {0x61, kBackgroundRed | kBackgroundGreen | kForegroundBlue},  // blue on brown
      // Blinking: bit 7 would be the console's bright background.
      {0x9F, kBackgroundBlue | kForegroundIntensity | kForegroundRed | kForegroundGreen | kForegroundBlue},
      {0x80, 0x0000},
      {0xFF, 0x007F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attribute 0x" << std::hex << int{c.textAttribute});
    EXPECT_EQ(WinCellFromDevice(DeviceCell{'x', c.textAttribute}).attribute, c.console);
  }
  for (int attribute = 0; attribute < 256; ++attribute)
    EXPECT_EQ(WinCellFromDevice(DeviceCell{'x', static_cast<uint8_t>(attribute)}).attribute, attribute & 0x7F);
}

}  // namespace
