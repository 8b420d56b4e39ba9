// The renderer's erases.
#include "render_erase.h"

#include <algorithm>
#include <cstring>

namespace {

int BackgroundOf(const Frame& f, DeviceCell cell) { return RenderBackground(RenderShown(f, cell.attribute)); }

// The bytes that erase count cells from the cursor: el where they reach
// the terminal's last column (toEdge), else ech; kMoveNone where the entry
// has neither.
int EraseCost(const Frame& f, int count, bool toEdge) {
  const TerminalDescription& terminal = *f.terminal;
  int lineCost = toEdge && terminal.sent[kDescEl].size > 0 ? static_cast<int>(terminal.sent[kDescEl].size) : kMoveNone;
  int cells = RenderMoveCost(terminal, kDescEch, count);
  return std::min(lineCost, cells > 0 ? cells : kMoveNone);
}

// A run of blanks on one background from column, and the cells to draw in
// it: [column, end), the last to draw at last.
struct BlankRun {
  int end;
  int last;
};

BlankRun RunFrom(const Frame& f, int column, int row, int rowEnd, int background) {
  const DeviceCell* line = f.grid->cells[row];
  BlankRun run{column, -1};
  for (; run.end < rowEnd && RenderIsBlank(line[run.end].character, f.glyphOf) &&
         BackgroundOf(f, line[run.end]) == background;
       ++run.end)
    if (RenderNeedsDrawing(f, run.end, row)) run.last = run.end;
  return run;
}

}  // namespace

int RenderDrawBlanks(Frame* f, int column, int row) {
  const DeviceCell* line = f->grid->cells[row];
  const TerminalDescription& terminal = *f->terminal;
  int end = RenderRowEnd(*f, row);
  int background = BackgroundOf(*f, line[column]);
  BlankRun run = RunFrom(*f, column, row, end, background);
  int last = run.last;
  int next = run.end;
  while (next < end && !RenderNeedsDrawing(*f, next, row)) ++next;

  // One erase may also reach over the cells to draw after the run, and the
  // runs of blanks beyond them, where that saves their own erases: the
  // cells are drawn after it, as they are without it.
  int reach = run.end, reachLast = last, beyond = 0;
  while (reach < end) {
    if (RenderIsBlank(line[reach].character, f->glyphOf) && BackgroundOf(*f, line[reach]) == background) {
      BlankRun later = RunFrom(*f, reach, row, end, background);
      if (later.last >= 0) {
        int count = later.last - reach + 1;
        beyond += std::min(EraseCost(*f, count, later.end == f->target->columns), count);
        reachLast = later.last;
      }
      reach = later.end;
    } else if (RenderNeedsDrawing(*f, reach, row)) {
      ++reach;
    } else {
      break;  // a cell shown as the grid asks, which an erase would lose
    }
  }
  int count = last - column + 1;
  bool toEdge = run.end == f->target->columns;
  int cost = EraseCost(*f, count, toEdge);
  int penalty = 0;
  if (next < end) {
    int fromRun = RenderMoveBest(terminal, column, row, next, row).cost;
    int fromLast = last + 1 == next ? 0 : RenderMoveBest(terminal, last + 1, row, next, row).cost;
    penalty = fromRun - fromLast;
  }
  int reachCount = reachLast - column + 1;
  bool reachEdge = reach == f->target->columns;
  int reachCost = beyond > 0 ? EraseCost(*f, reachCount, reachEdge) : kMoveNone;
  bool extend = reachCost < kMoveNone && reachCost + penalty < std::min(cost + penalty, count) + beyond;
  if ((!extend && cost + penalty >= count) || !RenderPlaceCursor(f, column, row)) {
    for (int c = column; c <= last; ++c)
      if (RenderNeedsDrawing(*f, c, row)) RenderDrawCell(f, c, row);
    return last + 1;
  }
  if (extend) {
    count = reachCount;
    toEdge = reachEdge;
  }
  RenderColoursFor(f, line[column]);
  int erasedEnd = f->columns;
  const DescSlice& eraseLine = terminal.sent[kDescEl];
  size_t eraseCells = static_cast<size_t>(RenderMoveCost(terminal, kDescEch, count));
  if (toEdge && eraseLine.size > 0 && (eraseCells == 0 || eraseLine.size <= eraseCells)) {
    RenderAppendString(f, eraseLine);
  } else {
    RenderAppendBytes(f, RenderMoveExpansion(terminal, kDescEch, count));
    erasedEnd = column + count;
  }
  for (int c = column; c < erasedEnd; ++c)
    RenderFrontRow(*f, row)[c] = DeviceCell{' ', static_cast<uint8_t>(f->front->attribute)};
  // The cells reached over are drawn next, on the erased row.
  return extend ? column + 1 : erasedEnd;
}

size_t RenderRepaintLeast(const Frame& f, int bells) {
  const TerminalDescription& terminal = *f.terminal;
  size_t least = std::min(f.target->lead.size(), kRenderLeadMax) + terminal.sent[kDescRmam].size +
                 static_cast<size_t>(std::max(bells, 0));
  int ech = RenderMoveLeast(terminal, kDescEch);
  int el = static_cast<int>(terminal.sent[kDescEl].size);
  int erase = std::min(ech > 0 ? ech : kMoveNone, el > 0 ? el : kMoveNone);
  for (int row = 0; row < f.rows; ++row) {
    const DeviceCell* line = f.grid->cells[row];
    int end = RenderRowEnd(f, row), blanks = 0;
    if (end > 0 && std::memcmp(line, line + 1, static_cast<size_t>(end - 1) * sizeof(DeviceCell)) == 0)
      blanks = RenderIsBlank(line[0].character, f.glyphOf) ? end : 0;  // a row of one cell throughout
    else
      for (int column = 0; column < end; ++column) blanks += RenderIsBlank(line[column].character, f.glyphOf);
    least += static_cast<size_t>(end - blanks) + static_cast<size_t>(std::min(blanks, erase));
  }
  return least;
}

bool RenderCanEraseScreen(const TerminalDescription& terminal) {
  return terminal.sent[kDescClear].size > 0 || terminal.sent[kDescEd].size > 0;
}

void RenderEraseScreen(Frame* f) {
  if (f->terminal->sent[kDescClear].size > 0) {
    RenderAppendString(f, f->terminal->sent[kDescClear]);
  } else {
    // cup at the home position is there wherever a picture is drawn.
    RenderPlaceCursor(f, 0, 0);
    RenderAppendString(f, f->terminal->sent[kDescEd]);
  }
  // Only the cursor is recorded here; the front's cells still hold what stood before the erase.
  f->front->cursorColumn = 0;
  f->front->cursorRow = 0;
}

int RenderClearAttribute(const Frame& f) {
  int counts[8] = {};
  int first[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  for (int row = 0; row < f.rows; ++row) {
    const DeviceCell* line = f.grid->cells[row];
    int end = RenderRowEnd(f, row);
    // A row of one cell throughout, as most of a picture's rows are, counts
    // at once: its cells equal their right-hand neighbours.
    if (end > 0 && std::memcmp(line, line + 1, static_cast<size_t>(end - 1) * sizeof(DeviceCell)) == 0) {
      if (!RenderIsBlank(line[0].character, f.glyphOf)) continue;
      int background = BackgroundOf(f, line[0]);
      if (counts[background] == 0) first[background] = line[0].attribute;
      counts[background] += end;
      continue;
    }
    for (int column = 0; column < end; ++column) {
      DeviceCell cell = line[column];
      if (!RenderIsBlank(cell.character, f.glyphOf)) continue;
      int background = BackgroundOf(f, cell);
      if (counts[background]++ == 0) first[background] = cell.attribute;
    }
  }
  int best = static_cast<int>(std::max_element(counts, counts + 8) - counts);
  return first[best];
}

bool RenderMayClearFirst(const Frame& f, int changedRows) {
  return f.erases && RenderCanEraseScreen(*f.terminal) && !RenderHasOutside(f) && changedRows > 1;
}

int RenderBelowRow(const Frame& f, int* attribute) {
  if (f.repaint || f.terminal->sent[kDescEd].size == 0) return -1;
  for (int row = 1; row < f.rows; ++row) {
    if (RenderRowAsShown(f, row)) continue;  // unchanged, so not the row to erase from
    const DeviceCell* line = f.grid->cells[row];
    int end = RenderRowEnd(f, row);
    bool blank = end == f.target->columns, changed = false;
    for (int column = 0; column < end && blank; ++column) {
      blank =
          RenderIsBlank(line[column].character, f.glyphOf) && BackgroundOf(f, line[column]) == BackgroundOf(f, line[0]);
      changed = changed || RenderNeedsDrawing(f, column, row);
    }
    if (blank && changed) {
      *attribute = line[0].attribute;
      return row;
    }
  }
  return -1;
}

// Rows below need not be blank in the grid: the front is set to spaces for all of them, so later
// comparisons pick out just the cells that differ from the erased screen.
void RenderEraseBelow(Frame* f, int row, int attribute) {
  RenderPlaceCursor(f, 0, row);
  RenderAppendAttribute(f, attribute);
  RenderAppendString(f, f->terminal->sent[kDescEd]);
  for (int r = row; r < f->rows; ++r)
    for (int column = 0; column < f->columns; ++column)
      RenderFrontRow(*f, r)[column] = DeviceCell{' ', static_cast<uint8_t>(f->front->attribute)};
}
