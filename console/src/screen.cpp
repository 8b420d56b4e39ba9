// The console's screen: the window, the current attribute and the cursor,
// all drawn through the device's video services.
#include "console.h"
#include "device.h"
#include "keyboard.h"

namespace {

// Keeps the screen size, window and attribute in one shared state and turns window requests into
// device calls. ConInit takes the size and starting colours from the device and has to run before
// the window calls, which check against that size. The cursor isn't kept here: it is set in the
// device and read back from it. Window edges are stored 0-based and inclusive, while ConSetWindow
// and ConGotoXY take 1-based positions.
ConsoleState consoleState;

constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 25;
constexpr TextAttribute kDefaultAttribute = 0x07;  // light grey on black
constexpr uint8_t kBlinkBit = 0x80;

// The whole screen becomes the window.
void WindowIsScreen() {
  consoleState.windowLeft = 0;
  consoleState.windowTop = 0;
  // The edge is inclusive, so 80 columns give 79; the sizes must be set before this runs.
  consoleState.windowRight = static_cast<uint8_t>(consoleState.screenColumns - 1);
  consoleState.windowBottom = static_cast<uint8_t>(consoleState.screenRows - 1);
}

// The space in the current attribute: what clearing and scrolling fill with.
DeviceCell BlankCell() { return DeviceCell{' ', consoleState.attribute}; }

}  // namespace

const ConsoleState& ConState() { return consoleState; }

void ConReset() {
  consoleState = ConsoleState{};
  ConResetKeyboard();
}

void ConInit() {
  int columns = 0;
  int rows = 0;
  if (DevGetMode(&columns, &rows) != 0) {
    consoleState.screenColumns = kDefaultColumns;
    consoleState.screenRows = kDefaultRows;
    consoleState.attribute = kDefaultAttribute;
    WindowIsScreen();
    return;
  }
  // Start in the colours already under the cursor, but never blinking.
  int column = 0;
  int row = 0;
  DevGetCursor(&column, &row);
  DeviceCell cell{};
  // A cell that can't be read gives the default; one of 0x9F gives 0x1F.
  consoleState.attribute = DevReadCell(column, row, &cell) == 0
                               ? static_cast<TextAttribute>(cell.attribute & ~kBlinkBit)
                               : kDefaultAttribute;
  // The device clamps its sizes to 255, so they fit the 8-bit fields.
  consoleState.screenColumns = static_cast<uint8_t>(columns);
  consoleState.screenRows = static_cast<uint8_t>(rows);
  WindowIsScreen();
}

void ConSetWindow(int left, int top, int right, int bottom) {
  bool fits = 1 <= left && left <= right && right <= consoleState.screenColumns && 1 <= top && top <= bottom &&
              bottom <= consoleState.screenRows;
  // A window that doesn't fit leaves the old one and the cursor alone. On 80 x 25, (11, 5, 70, 20)
  // passes and stores 10, 4, 69, 19.
  if (!fits) return;
  consoleState.windowLeft = static_cast<uint8_t>(left - 1);
  consoleState.windowTop = static_cast<uint8_t>(top - 1);
  consoleState.windowRight = static_cast<uint8_t>(right - 1);
  consoleState.windowBottom = static_cast<uint8_t>(bottom - 1);
  ConSetCursor(left - 1, top - 1);
}

void ConSetTextColor(int color) {
  // Bits 4 to 6, the background, stay; blink comes from color. 0x17 with color 0x8E gives 0x9E.
  consoleState.attribute = static_cast<TextAttribute>((consoleState.attribute & 0x70) | (color & 0x8F));
}

void ConSetTextBackground(int color) {
  // Only three bits of color count, so 12 acts as 4 and can't switch on blink: 0x07 becomes 0x47.
  consoleState.attribute = static_cast<TextAttribute>((consoleState.attribute & 0x8F) | ((color << 4) & 0x70));
}

void ConClearWindow() {
  const ConsoleState& s = consoleState;
  bool wholeScreen = s.windowLeft == 0 && s.windowTop == 0 && s.windowRight == s.screenColumns - 1 &&
                     s.windowBottom == s.screenRows - 1;
  if (wholeScreen) {
    DevWriteNCell(BlankCell(), s.screenColumns * s.screenRows, 0, 0);
  } else {
    int width = s.windowRight - s.windowLeft + 1;
    // One write per row, since a longer count would run on past the window's right edge.
    for (int row = s.windowTop; row <= s.windowBottom; ++row) DevWriteNCell(BlankCell(), width, s.windowLeft, row);
  }
  ConGotoXY(1, 1);
}

void ConGotoXY(int x, int y) {
  int width = consoleState.windowRight - consoleState.windowLeft + 1;
  int height = consoleState.windowBottom - consoleState.windowTop + 1;
  // Positions outside the window leave the cursor where it is.
  if (x < 1 || x > width || y < 1 || y > height) return;
  ConSetCursor(consoleState.windowLeft + x - 1, consoleState.windowTop + y - 1);
}

void ConSetCursor(int column, int row) { DevSetCursor(column, row); }

int ConCursorColumn() {
  int column = 0;
  int row = 0;
  DevGetCursor(&column, &row);
  return static_cast<uint16_t>(column);
}

int ConCursorRow() {
  int column = 0;
  int row = 0;
  DevGetCursor(&column, &row);
  return static_cast<uint16_t>(row);
}

void ConScrollWindow(int left, int top, int right, int bottom, int lines) {
  int count = lines & 0xFF;
  // 255 lines is at least the height of any grid, so 0 blanks the whole rectangle.
  if (count == 0) count = 255;
  DevScrollUp(left & 0xFF, top & 0xFF, right & 0xFF, bottom & 0xFF, count, BlankCell());
}
