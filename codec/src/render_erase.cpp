// The renderer's erases.
#include "render_erase.h"

#include <algorithm>

int DrawBlanks(Frame* f, int column, int row) {
  const DeviceCell* line = f->grid->cells[row];
  const TerminalDescription& terminal = *f->terminal;
  Drawn drawn = f->drawn;
  int end = RowEnd(*f, row);
  int background = Background(line[column].attribute);
  int runEnd = column;
  while (runEnd < end && IsBlank(line[runEnd].character, drawn) && Background(line[runEnd].attribute) == background)
    ++runEnd;
  int last = column;
  for (int c = column; c < runEnd; ++c)
    if (NeedsDrawing(*f, c, row)) last = c;
  int next = runEnd;
  while (next < end && !NeedsDrawing(*f, next, row)) ++next;

  constexpr int kNone = 1 << 20;
  int count = last - column + 1;
  bool toEdge = runEnd == f->target->columns;
  int lineCost = toEdge && terminal.eraseLine.size ? terminal.eraseLine.size : kNone;
  int cellsCost = terminal.eraseCellsBefore.size
                      ? terminal.eraseCellsBefore.size + Digits(count) + terminal.eraseCellsAfter.size
                      : kNone;
  int penalty = 0;
  if (next < end) {
    int fromRun = CursorMove(column, row, next, row, false).size;
    int fromLast = last + 1 == next ? 0 : CursorMove(last + 1, row, next, row, false).size;
    penalty = fromRun - fromLast;
  }
  if (std::min(lineCost, cellsCost) + penalty >= count) {
    for (int c = column; c <= last; ++c)
      if (NeedsDrawing(*f, c, row)) DrawCell(f, c, row);
    return last + 1;
  }
  PlaceCursor(f, column, row);
  ColoursFor(f, line[column]);
  int erasedEnd = f->columns;
  if (lineCost <= cellsCost) {
    AppendString(f, terminal.eraseLine);
  } else {
    AppendString(f, terminal.eraseCellsBefore);
    Piece number{};
    PieceNumber(&number, count);
    AppendPiece(f, number);
    AppendString(f, terminal.eraseCellsAfter);
    erasedEnd = column + count;
  }
  for (int c = column; c < erasedEnd; ++c)
    f->front->cells[row][c] = DeviceCell{' ', static_cast<uint8_t>(f->front->attribute)};
  return erasedEnd;
}

bool CanEraseScreen(const TerminalDescription& terminal) {
  return terminal.clear.size > 0 || terminal.eraseDown.size > 0;
}

void EraseScreen(Frame* f) {
  if (f->terminal->clear.size > 0) {
    AppendString(f, f->terminal->clear);
  } else {
    if (f->front->cursorColumn != 0 || f->front->cursorRow != 0) AppendPiece(f, MoveFrom(*f, 0, 0));
    AppendString(f, f->terminal->eraseDown);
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
      int background = Background(cell.attribute);
      if (counts[background]++ == 0) first[background] = cell.attribute;
    }
  int best = static_cast<int>(std::max_element(counts, counts + 8) - counts);
  return first[best];
}

bool MayClearFirst(const Frame& f, int changedRows) {
  return f.terminal->erasesInColour && CanEraseScreen(*f.terminal) && !HasOutside(f) && changedRows > 1;
}

int BelowRow(const Frame& f, int* attribute) {
  if (f.repaint || f.terminal->eraseDown.size == 0) return -1;
  for (int row = 1; row < f.rows; ++row) {
    const DeviceCell* line = f.grid->cells[row];
    int end = RowEnd(f, row);
    bool blank = end == f.target->columns, changed = false;
    for (int column = 0; column < end && blank; ++column) {
      blank = IsBlank(line[column].character, f.drawn) &&
              Background(line[column].attribute) == Background(line[0].attribute);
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
  AppendString(f, f->terminal->eraseDown);
  for (int r = row; r < f->rows; ++r)
    for (int column = 0; column < f->columns; ++column)
      f->front->cells[r][column] = DeviceCell{' ', static_cast<uint8_t>(attribute)};
}
