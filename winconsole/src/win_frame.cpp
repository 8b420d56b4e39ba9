// The changed-rectangle choice.
#include "win_frame.h"

#include <algorithm>

namespace {

int Area(const WinRect& rect) { return (rect.right - rect.left + 1) * (rect.bottom - rect.top + 1); }

WinRect Union(const WinRect& a, const WinRect& b) {
  return WinRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

WinCell Wanted(const DeviceScreen& grid, int column, int row, uint16_t outsideAttribute) {
  if (column < grid.columns && row < grid.rows) return WinCellFromDevice(grid.cells[row][column]);
  return WinBlankCell(outsideAttribute);
}

// Brings one row of front up to date; stores the span of its changed cells
// and returns whether there is one.
bool UpdateRow(const DeviceScreen& grid, int row, int columns, uint16_t outsideAttribute, WinFront* front,
               WinRect* span) {
  int first = -1;
  int last = -1;
  for (int column = 0; column < columns; ++column) {
    WinCell wanted = Wanted(grid, column, row, outsideAttribute);
    WinCell& shown = WinFrontCell(*front, column, row);
    if (front->valid && shown == wanted) continue;
    shown = wanted;
    if (first < 0) first = column;
    last = column;
  }
  *span = WinRect{first, row, last, row};
  return first >= 0;
}

// Adds span below the plan's last rectangle: merged with it where one call
// over the union costs no more than two calls.
void AddSpan(WinPlan* plan, const WinRect& span) {
  if (plan->count > 0) {
    WinRect& last = plan->rects[plan->count - 1];
    WinRect merged = Union(last, span);
    if (Area(merged) <= Area(last) + Area(span) + kWinCallCells) {
      last = merged;
      return;
    }
  }
  plan->rects[plan->count++] = span;
}

// Gives front the window's size, clipped to the grid's maximum; a new size
// leaves it not valid.
void Fit(WinFront* front, int* columns, int* rows) {
  *columns = std::clamp(*columns, 0, kDeviceMaxColumns);
  *rows = std::clamp(*rows, 0, kDeviceMaxRows);
  if (front->columns == *columns && front->rows == *rows) return;
  front->columns = *columns;
  front->rows = *rows;
  front->cells.resize(static_cast<size_t>(*columns * *rows));
  front->valid = false;
}

}  // namespace

void WinFrameInvalidate(WinFront* front) { front->valid = false; }

void WinFramePlan(const DeviceScreen& grid, int columns, int rows, uint16_t outsideAttribute, WinFront* front,
                  WinPlan* plan) {
  Fit(front, &columns, &rows);
  plan->count = 0;
  for (int row = 0; row < rows; ++row) {
    WinRect span{};
    if (UpdateRow(grid, row, columns, outsideAttribute, front, &span)) AddSpan(plan, span);
  }
  front->valid = true;
}

void WinFrameNotice(const char* text, int columns, int rows, uint16_t attribute, WinFront* front, WinPlan* plan) {
  Fit(front, &columns, &rows);
  std::fill(front->cells.begin(), front->cells.end(), WinBlankCell(attribute));
  for (int column = 0; rows > 0 && column < columns && text[column] != '\0'; ++column)
    WinFrontCell(*front, column, 0).character = static_cast<uint8_t>(text[column]);
  plan->count = 0;
  if (columns > 0 && rows > 0) plan->rects[plan->count++] = WinRect{0, 0, columns - 1, rows - 1};
  front->valid = false;
}

bool WinPlanSpansRows(const WinPlan& plan) {
  if (plan.count == 0) return false;
  return plan.count > 1 || plan.rects[0].bottom > plan.rects[0].top;
}

int WinBandRows(int width, int maxCells) { return std::max(1, maxCells / std::max(width, 1)); }
