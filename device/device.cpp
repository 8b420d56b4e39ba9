// The in-memory screen and the key source seam beneath the console.
#include "device.h"

#include <algorithm>
#include <iterator>

// Keeps a grid of character cells, a cursor and a bell count in globals, and draws by changing
// them, with writes clipped to the grid. DevReset sets the size that the other services check
// against. Except for DevGetMode, each video or keyboard service first counts its call in
// deviceCalls, even if it then does nothing. Keys come from the function deviceKeySource points
// to.
DeviceScreen deviceScreen;
DeviceCalls deviceCalls;
int deviceKeyboardMode = kDeviceEchoOff | kDeviceRawInput;
bool deviceKeyboardStatusFails = false;
int (*deviceKeySource)(DeviceKey* key) = nullptr;

namespace {

bool OnGrid(int column, int row) {
  return column >= 0 && column < deviceScreen.columns && row >= 0 && row < deviceScreen.rows;
}

}  // namespace

void DevReset(int columns, int rows) {
  deviceScreen.columns = std::clamp(columns, 0, kDeviceMaxColumns);
  deviceScreen.rows = std::clamp(rows, 0, kDeviceMaxRows);
  deviceScreen.cursorColumn = 0;
  deviceScreen.cursorRow = 0;
  deviceScreen.cellsReadable = true;
  deviceScreen.pendingBells = 0;
  // Fills every row in full, not just the clamped size. The keyboard mode and key source are left
  // as they are.
  for (auto& line : deviceScreen.cells) std::fill(std::begin(line), std::end(line), DeviceCell{' ', 0x07});
  deviceCalls = DeviceCalls{};
}

int DevGetMode(int* columns, int* rows) {
  // On failure the outputs stay unwritten, and ConInit falls back to its own defaults.
  if (deviceScreen.columns <= 0 || deviceScreen.rows <= 0) return 1;
  *columns = deviceScreen.columns;
  *rows = deviceScreen.rows;
  return 0;
}

void DevGetCursor(int* column, int* row) {
  ++deviceCalls.getCursor;
  *column = deviceScreen.cursorColumn;
  *row = deviceScreen.cursorRow;
}

void DevSetCursor(int column, int row) {
  ++deviceCalls.setCursor;
  // Stored unchecked, so the cursor may stand off the grid; DevReadCell then refuses that
  // position.
  deviceScreen.cursorColumn = column;
  deviceScreen.cursorRow = row;
}

int DevReadCell(int column, int row, DeviceCell* cell) {
  ++deviceCalls.readCell;
  if (!deviceScreen.cellsReadable || !OnGrid(column, row)) return 1;
  *cell = deviceScreen.cells[row][column];
  return 0;
}

void DevWriteNCell(DeviceCell cell, int count, int row, int column) {
  ++deviceCalls.writeNCell;
  if (!OnGrid(column, row)) return;
  for (; count > 0 && row < deviceScreen.rows; --count) {
    deviceScreen.cells[row][column] = cell;
    // Carries on at the next row: 5 cells from column 78 of 80 fill 78 and 79, then 0 to 2 below.
    if (++column == deviceScreen.columns) {
      column = 0;
      ++row;
    }
  }
}

void DevScrollUp(int top, int left, int bottom, int right, int lines, DeviceCell blank) {
  ++deviceCalls.scrollUp;
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, deviceScreen.rows - 1);
  right = std::min(right, deviceScreen.columns - 1);
  if (top > bottom || left > right || lines <= 0) return;
  for (int row = top; row <= bottom; ++row) {
    int from = row + lines;
    for (int column = left; column <= right; ++column)
      deviceScreen.cells[row][column] = from <= bottom ? deviceScreen.cells[from][column] : blank;
  }
}

void DevWriteCharStrAtt(const uint8_t* text, int count, int row, int column, uint8_t attribute) {
  ++deviceCalls.writeCharStr;
  if (row < 0 || row >= deviceScreen.rows) return;
  // Text is clipped, not wrapped: from column -2, the third character lands in column 0.
  for (int i = 0; i < count; ++i, ++column)
    if (column >= 0 && column < deviceScreen.columns)
      deviceScreen.cells[row][column] = DeviceCell{text[i], attribute};
}

void DevBeep(int, int) {
  ++deviceCalls.beep;
  ++deviceScreen.pendingBells;
}

int DevKbdGetStatus(int* inputMode) {
  ++deviceCalls.kbdGetStatus;
  if (deviceKeyboardStatusFails) return 1;
  *inputMode = deviceKeyboardMode;
  return 0;
}

int DevKbdSetStatus(int inputMode) {
  ++deviceCalls.kbdSetStatus;
  deviceKeyboardMode = inputMode;
  return 0;
}

int DevKbdCharIn(DeviceKey* key) {
  ++deviceCalls.kbdCharIn;
  return deviceKeySource ? deviceKeySource(key) : 1;
}
