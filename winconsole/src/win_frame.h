// What a frame writes to the console: the grid compared with a front copy of
// what the console's window shows, and the rectangles that cover what
// changed, each one WriteConsoleOutputW. Pure, so it is tested without a
// console.
#pragma once

#include <cstddef>
#include <vector>

#include "device.h"
#include "win_cells.h"

// What one more console call costs, counted in cells rewritten: a frame's
// changes are taken as one rectangle unless splitting them saves more
// unchanged cells than this. A call is a round trip to the console's host
// (under Wine, through the wineserver as well), dearer than copying a
// screen of 80 x 25 cells more; so on such a screen every frame is one call,
// and only changes far apart on a large window are written apart.
constexpr int kWinCallCells = 2048;

// A rectangle of the window, inclusive, 0-based from its top-left cell.
struct WinRect {
  int left;
  int top;
  int right;
  int bottom;
  bool operator==(const WinRect&) const = default;
};

// What the console's window is known to show, over the window's size
// clipped to the grid's maximum (a window larger than that shows the rest
// as it stands). Its cells are allocated for the window by the frame that
// first meets that size, so that a small window costs little.
struct WinFront {
  bool valid;  // false: unknown, the next frame writes every cell
  int columns;
  int rows;
  std::vector<WinCell> cells;  // row by row, columns cells a row
};

// The front's cell at (column, row), inside its size.
inline WinCell& WinFrontCell(WinFront& front, int column, int row) {
  return front.cells[static_cast<size_t>(row * front.columns + column)];
}
inline const WinCell& WinFrontCell(const WinFront& front, int column, int row) {
  return front.cells[static_cast<size_t>(row * front.columns + column)];
}

// A frame's rectangles, top to bottom and not overlapping; each holds at
// least one changed cell.
struct WinPlan {
  int count;
  WinRect rects[kDeviceMaxRows];
};

// Forgets what the window shows, so that the next frame writes it all
// (after the window moved or changed size, or a write failed).
void WinFrameInvalidate(WinFront* front);

// Sets front to what a window of columns x rows (clipped to the grid's
// maximum size; a front of another size is resized and so not valid) must
// show for grid: each grid cell as WinCellFromDevice
// gives it, and every cell of the window outside the grid blank in
// outsideAttribute. Stores in plan the rectangles to write, after which the
// window shows front: none when nothing changed; the whole window when
// front was not valid; else, scanning the rows top to bottom, the span of
// each row's changed cells, merged with the rectangle above it (the rows
// between included) whenever the merged one rewrites at most kWinCallCells
// cells more than the two would.
void WinFramePlan(const DeviceScreen& grid, int columns, int rows, uint16_t outsideAttribute, WinFront* front,
                  WinPlan* plan);

// Sets front to a window of columns x rows (clipped as above) blank in
// attribute, with text (printable ASCII) from its top-left corner, cut to
// the window's width, and plan to the whole window as one rectangle; then
// invalidates front, so that the next frame writes every cell again. The
// cells stay in front for the writes of plan.
void WinFrameNotice(const char* text, int columns, int rows, uint16_t attribute, WinFront* front, WinPlan* plan);

// Whether the plan's rectangles reach over more than one row, the frames
// during which the cursor is hidden.
bool WinPlanSpansRows(const WinPlan& plan);

// Cells one WriteConsoleOutputW takes at most. Older consoles refuse a call
// whose cells pass about 64 KB (a CHAR_INFO is 4 bytes), so a rectangle is
// written in bands of whole rows of at most this many cells, and a band
// that is refused is tried once more in bands of at most kWinRetryCells.
constexpr int kWinWriteCells = 8192;
constexpr int kWinRetryCells = 1024;

// The rows of a rectangle width cells wide that one band of at most
// maxCells cells holds: at least one, whatever the width.
int WinBandRows(int width, int maxCells);
