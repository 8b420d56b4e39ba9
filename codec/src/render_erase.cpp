// The renderer's erases.
#include "render_erase.h"

#include <algorithm>

namespace {

int BackgroundOf(const Frame& f, DeviceCell cell) { return Background(ShownOf(f, cell)); }

}  // namespace

int DrawBlanks(Frame* f, int column, int row) {
  const DeviceCell* line = f->grid->cells[row];
  const TerminalDescription& terminal = *f->terminal;
  Drawn drawn = f->drawn;
  int end = RowEnd(*f, row);
  int background = BackgroundOf(*f, line[column]);
  int runEnd = column;
  while (runEnd < end && IsBlank(line[runEnd].character, drawn) && BackgroundOf(*f, line[runEnd]) == background)
    ++runEnd;
  int last = column;
  for (int c = column; c < runEnd; ++c)
    if (NeedsDrawing(*f, c, row)) last = c;
  int next = runEnd;
  while (next < end && !NeedsDrawing(*f, next, row)) ++next;

  int count = last - column + 1;
  bool toEdge = runEnd == f->target->columns;
  const DescString& eraseLine = terminal.sent[kDescEl];
  const DescString& eraseCells = MoveExpansion(terminal, kDescEch, count);
  int lineCost = toEdge && eraseLine.size ? eraseLine.size : kMoveNone;
  int cellsCost = eraseCells.size ? eraseCells.size : kMoveNone;
  int penalty = 0;
  if (next < end) {
    int fromRun = MoveBest(terminal, column, row, next, row).cost;
    int fromLast = last + 1 == next ? 0 : MoveBest(terminal, last + 1, row, next, row).cost;
    penalty = fromRun - fromLast;
  }
  if (std::min(lineCost, cellsCost) + penalty >= count || !PlaceCursor(f, column, row)) {
    for (int c = column; c <= last; ++c)
      if (NeedsDrawing(*f, c, row)) DrawCell(f, c, row);
    return last + 1;
  }
  ColoursFor(f, line[column]);
  int erasedEnd = f->columns;
  if (lineCost <= cellsCost) {
    AppendString(f, eraseLine);
  } else {
    AppendString(f, MoveExpansion(terminal, kDescEch, count));
    erasedEnd = column + count;
  }
  for (int c = column; c < erasedEnd; ++c)
    f->front->cells[row][c] = DeviceCell{' ', static_cast<uint8_t>(f->front->attribute)};
  return erasedEnd;
}

bool CanEraseScreen(const TerminalDescription& terminal) {
  return terminal.sent[kDescClear].size > 0 || terminal.sent[kDescEd].size > 0;
}

void EraseScreen(Frame* f) {
  if (f->terminal->sent[kDescClear].size > 0) {
    AppendString(f, f->terminal->sent[kDescClear]);
  } else {
    // cup at the home position is there wherever a picture is drawn.
    PlaceCursor(f, 0, 0);
    AppendString(f, f->terminal->sent[kDescEd]);
  }
  f->front->cursorColumn = 0;
  f->front->cursorRow = 0;
}

int ClearAttribute(const Frame& f) {
  int counts[8] = {};
  int first[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  for (int row = 0; row < f.rows; ++row)
    for (int column = 0, end = RowEnd(f, row); column < end; ++column) {
      DeviceCell cell = f.grid->cells[row][column];
      if (!IsBlank(cell.character, f.drawn)) continue;
      int background = BackgroundOf(f, cell);
      if (counts[background]++ == 0) first[background] = cell.attribute;
    }
  int best = static_cast<int>(std::max_element(counts, counts + 8) - counts);
  return first[best];
}

bool MayClearFirst(const Frame& f, int changedRows) {
  return f.terminal->erasesInColour && CanEraseScreen(*f.terminal) && !HasOutside(f) && changedRows > 1;
}

int BelowRow(const Frame& f, int* attribute) {
  if (f.repaint || f.terminal->sent[kDescEd].size == 0) return -1;
  for (int row = 1; row < f.rows; ++row) {
    const DeviceCell* line = f.grid->cells[row];
    int end = RowEnd(f, row);
    bool blank = end == f.target->columns, changed = false;
    for (int column = 0; column < end && blank; ++column) {
      blank = IsBlank(line[column].character, f.drawn) && BackgroundOf(f, line[column]) == BackgroundOf(f, line[0]);
      changed = changed || NeedsDrawing(f, column, row);
    }
    if (blank && changed) {
      *attribute = line[0].attribute;
      return row;
    }
  }
  return -1;
}

void EraseBelow(Frame* f, int row, int attribute) {
  PlaceCursor(f, 0, row);
  AppendAttribute(f, attribute);
  AppendString(f, f->terminal->sent[kDescEd]);
  for (int r = row; r < f->rows; ++r)
    for (int column = 0; column < f->columns; ++column)
      f->front->cells[r][column] = DeviceCell{' ', static_cast<uint8_t>(f->front->attribute)};
}
