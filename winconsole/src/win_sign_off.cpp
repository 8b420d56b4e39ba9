// The sign-off carried from the run's buffer into the user's.
#include "win_sign_off.h"

#include <cstdint>

#include "win_cells.h"

namespace {

constexpr WORD kBlackBackground = 0x70;  // the background's bits of an attribute

// Whether the grid's picture is left on black, as the quit key leaves the
// sign-off; the first and last rows that hold text.
bool SignedOff(const DeviceScreen& grid, int* first, int* last) {
  *first = -1;
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column) {
      DeviceCell cell = grid.cells[row][column];
      if ((cell.attribute & kBlackBackground) != 0) return false;
      if (cell.character == ' ' || cell.character == 0) continue;
      if (*first < 0) *first = row;
      *last = row;
    }
  return *first >= 0;
}

}  // namespace

void WinCarrySignOff(const DeviceScreen& grid, HANDLE userOutput) {
  int first = 0;
  int last = 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!SignedOff(grid, &first, &last) || !GetConsoleScreenBufferInfo(userOutput, &info)) return;
  DWORD written = 0;
  if (info.dwCursorPosition.X != 0) WriteConsoleW(userOutput, L"\r\n", 2, &written, nullptr);
  for (int row = first; row <= last; ++row) {
    int end = grid.columns;
    while (end > 0 && (grid.cells[row][end - 1].character == ' ' || grid.cells[row][end - 1].character == 0)) --end;
    for (int start = 0; start < end;) {
      // One write for each run of cells in one colour.
      uint8_t attribute = grid.cells[row][start].attribute;
      WCHAR text[kDeviceMaxColumns];
      int length = 0;
      for (; start < end && grid.cells[row][start].attribute == attribute; ++start)
        text[length++] = static_cast<WCHAR>(WinCellFromDevice(grid.cells[row][start]).character);
      SetConsoleTextAttribute(userOutput, static_cast<WORD>(attribute & kWinAttributeColours));
      WriteConsoleW(userOutput, text, static_cast<DWORD>(length), &written, nullptr);
    }
    SetConsoleTextAttribute(userOutput, info.wAttributes);
    WriteConsoleW(userOutput, L"\r\n", 2, &written, nullptr);
  }
}
