// The in-memory screen and the key source seam beneath the console.
#include "device.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "device_hooks.h"

namespace {

// Keeps one static grid of cells that the console's calls write and the terminal or a test reads
// back through DevScreen. DevReset gives the grid its size and has to come first: until then the
// zeroed state has no columns, so DevGetMode fails and cell writes fall outside the grid. Cursor
// and cell-writing services also bump the counters in calls, while keys come from whatever source
// was attached.
DeviceScreen screen;
int allocatedRows = 0;  // rows that screen.cells holds
DeviceCalls calls;
DeviceKeySource keySource = nullptr;

bool OnGrid(int column, int row) { return column >= 0 && column < screen.columns && row >= 0 && row < screen.rows; }

// Makes room for rows rows; false where the memory can't be had.
bool HoldRows(int rows) {
  // The buffer never shrinks: after 50 rows, a reset to 25 keeps the allocation, and a later 40
  // fits without a new one.
  if (rows <= allocatedRows) return true;
  // Allocated before the old rows are freed, so a failure leaves screen.cells and allocatedRows
  // matching. Old contents aren't copied; DevReset blanks the cells in use.
  DeviceCell(*grown)[kDeviceMaxColumns] = new (std::nothrow) DeviceCell[static_cast<size_t>(rows)][kDeviceMaxColumns];
  if (grown == nullptr) return false;
  delete[] screen.cells;
  screen.cells = grown;
  allocatedRows = rows;
  return true;
}

}  // namespace

void DevReset(int columns, int rows) {
  screen.columns = std::clamp(columns, 0, kDeviceMaxColumns);
  screen.rows = std::clamp(rows, 0, kDeviceMaxRows);
  // Zero sizes make OnGrid refuse every position, so no row that wasn't allocated is touched.
  if (!HoldRows(screen.rows)) screen.columns = screen.rows = 0;
  screen.cursorColumn = 0;
  screen.cursorRow = 0;
  screen.cellsReadable = true;
  screen.pendingBells = 0;
  // Only the grid's own cells, so that start-up touches no more memory than
  // the picture needs.
  for (int row = 0; row < screen.rows; ++row) std::fill_n(screen.cells[row], screen.columns, DeviceCell{' ', 0x07});
  calls = DeviceCalls{};
}

const DeviceScreen& DevScreen() { return screen; }

const DeviceCalls& DevCalls() { return calls; }

void DevClearCalls() { calls = DeviceCalls{}; }

void DevSetCellsReadable(bool readable) { screen.cellsReadable = readable; }

void DevAttachKeySource(DeviceKeySource source) { keySource = source; }

int DevTakeBells() {
  int bells = screen.pendingBells;
  screen.pendingBells = 0;
  return bells;
}

int DevGetMode(int* columns, int* rows) {
  if (screen.columns <= 0 || screen.rows <= 0) return 1;
  *columns = screen.columns;
  *rows = screen.rows;
  return 0;
}

void DevGetCursor(int* column, int* row) {
  ++calls.getCursor;
  *column = screen.cursorColumn;
  *row = screen.cursorRow;
}

void DevSetCursor(int column, int row) {
  ++calls.setCursor;
  screen.cursorColumn = column;
  screen.cursorRow = row;
}

int DevReadCell(int column, int row, DeviceCell* cell) {
  if (!screen.cellsReadable || !OnGrid(column, row)) return 1;
  *cell = screen.cells[row][column];
  return 0;
}

void DevWriteNCell(DeviceCell cell, int count, int column, int row) {
  ++calls.writeNCell;
  if (!OnGrid(column, row)) return;
  // A row's part at a time, wrapping to the next row's start.
  for (; count > 0 && row < screen.rows; ++row, column = 0) {
    // With 80 columns, 5 cells from column 78 become 2 here and 3 from column 0 of the next row.
    int run = std::min(count, screen.columns - column);
    std::fill_n(&screen.cells[row][column], run, cell);
    count -= run;
  }
}

void DevScrollUp(int left, int top, int right, int bottom, int lines, DeviceCell blank) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, screen.rows - 1);
  right = std::min(right, screen.columns - 1);
  if (top > bottom || left > right || lines <= 0) return;
  for (int row = top; row <= bottom; ++row) {
    int from = row + lines;
    for (int column = left; column <= right; ++column)
      screen.cells[row][column] = from <= bottom ? screen.cells[from][column] : blank;
  }
}

void DevWriteCharStrAtt(const uint8_t* text, int count, int column, int row, uint8_t attribute) {
  ++calls.writeCharStr;
  if (row < 0 || row >= screen.rows) return;
  // Clips without wrapping: from column -2, text[2] is the first character stored, at column 0.
  for (int i = 0; i < count; ++i, ++column)
    if (column >= 0 && column < screen.columns) screen.cells[row][column] = DeviceCell{text[i], attribute};
}

void DevBeep() { ++screen.pendingBells; }

int DevKbdCharIn(DeviceKey* key) { return keySource ? keySource(key) : 1; }
