// The renderer: grid + front buffer -> one buffer of terminal output.
#include "render.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "glyphs.h"
#include "render_cost.h"

namespace {

// What the terminal draws for each byte, in UTF-8 and as ASCII stand-ins:
// built once, since every cell of every frame asks.
struct DrawnTable {
  uint32_t glyph[2][256];  // [utf8][byte]
};

const DrawnTable& Drawns() {
  static const DrawnTable table = [] {
    DrawnTable t{};
    for (int byte = 0; byte < 256; ++byte) {
      t.glyph[0][byte] = static_cast<uint8_t>(GlyphAscii(static_cast<uint8_t>(byte)));
      t.glyph[1][byte] = GlyphCodePoint(static_cast<uint8_t>(byte));
    }
    return t;
  }();
  return table;
}

// One frame being built: the grid, what the terminal will show once the
// bytes so far are played, and where the bytes go.
struct Frame {
  const DeviceScreen* grid;
  RenderFront* front;
  const RenderTarget* target;
  const TerminalDescription* terminal;
  RenderOutput* out;  // null: the bytes are only counted
  size_t size;
  bool overflow;
  int columns;  // the part of the grid on the terminal
  int rows;
  bool repaint;           // every cell is drawn; the front's cells tell nothing
  bool wrapStaysOn;       // autowrap is on and can't be turned off
  const uint32_t* drawn;  // what the terminal draws for each byte
};

Frame MakeFrame(const DeviceScreen* grid, RenderFront* front, const RenderTarget& target, RenderOutput* out) {
  const TerminalDescription* terminal = target.terminal ? target.terminal : &DescBuiltIn();
  int columns = grid ? std::min(grid->columns, target.columns) : 0;
  int rows = grid ? std::min(grid->rows, target.rows) : 0;
  bool wrapStaysOn = terminal->autowrap && terminal->wrapOff.size == 0;
  return Frame{grid,  front,   &target, terminal,      out,         0,
               false, columns, rows,    !front->valid, wrapStaysOn, Drawns().glyph[target.utf8]};
}

void Append(Frame* f, const char* bytes, size_t size) {
  if (f->out) {
    // kRenderCapacity holds the worst frame; more is a fault here.
    assert(f->size + size <= kRenderCapacity);
    if (f->size + size > kRenderCapacity) {
      f->overflow = true;
      return;
    }
    std::memcpy(f->out->bytes + f->size, bytes, size);
  }
  f->size += size;
}

void AppendPiece(Frame* f, const Piece& piece) { Append(f, piece.bytes, static_cast<size_t>(piece.size)); }

void AppendString(Frame* f, const DescString& text) { Append(f, text.bytes, text.size); }

Piece MoveFrom(const Frame& f, int column, int row) {
  return CursorMove(f.front->cursorColumn, f.front->cursorRow, column, row, f.wrapStaysOn);
}

int GlyphBytes(uint8_t character, bool utf8, char* out) {
  if (utf8) return GlyphUtf8(character, out);
  out[0] = GlyphAscii(character);
  return 1;
}

// What the terminal draws for each byte in this frame's mode: a row of
// DrawnTable.
using Drawn = const uint32_t*;

bool IsBlank(uint8_t character, Drawn drawn) { return drawn[character] == ' '; }

int Background(int attribute) { return (attribute >> 4) & 0x07; }

// Whether the terminal's colours attribute (-1 unknown) draw cell as the
// grid means it: its own attribute, or for a blank its background alone.
bool ColoursDraw(int attribute, DeviceCell cell, Drawn drawn) {
  if (attribute < 0) return false;
  return attribute == cell.attribute ||
         (IsBlank(cell.character, drawn) && Background(attribute) == Background(cell.attribute));
}

// Whether a cell that shows shown looks like wanted: the same glyph in
// the same colours, or blanks on the same background (a blank's foreground
// and blink show nothing).
bool LooksSame(DeviceCell shown, DeviceCell wanted, Drawn drawn) {
  if (shown.character == wanted.character && shown.attribute == wanted.attribute) return true;
  return drawn[shown.character] == drawn[wanted.character] && ColoursDraw(shown.attribute, wanted, drawn);
}

bool NeedsDrawing(const Frame& f, int column, int row) {
  return f.repaint || !LooksSame(f.front->cells[row][column], f.grid->cells[row][column], f.drawn);
}

// The columns of row that can be drawn: all of the grid's on the terminal,
// but for the terminal's bottom-right cell where writing it would wrap at
// once and scroll the screen.
int RowEnd(const Frame& f, int row) {
  bool wrapsAtOnce = f.wrapStaysOn && !f.terminal->wrapDeferred;
  if (wrapsAtOnce && row == f.target->rows - 1 && f.columns == f.target->columns) return f.columns - 1;
  return f.columns;
}

// How many of the visible rows hold a cell to draw, counting up to two.
int ChangedRows(const Frame& f) {
  int changed = 0;
  for (int row = 0; row < f.rows && changed < 2; ++row)
    for (int column = 0, end = RowEnd(f, row); column < end; ++column)
      if (NeedsDrawing(f, column, row)) {
        ++changed;
        break;
      }
  return changed;
}

// The terminal is larger than the grid: there are cells the grid can't cover.
bool HasOutside(const Frame& f) { return f.target->columns > f.grid->columns || f.target->rows > f.grid->rows; }

// Sets the terminal's colours to attribute, sending only the parts that differ.
void AppendAttribute(Frame* f, int attribute) {
  if (f->front->attribute == attribute) return;
  AppendPiece(f, ColourChange(f->front->attribute, attribute));
  f->front->attribute = attribute;
}

// Sets the terminal's colours so that they draw cell, changing no more than that needs.
void ColoursFor(Frame* f, DeviceCell cell) {
  if (!ColoursDraw(f->front->attribute, cell, f->drawn)) AppendAttribute(f, cell.attribute);
}

// The terminal's default colours: the state after SGR 0, which no
// TextAttribute stands for.
void DefaultColours(Frame* f) {
  Append(f, "\x1b[0m", 4);
  f->front->attribute = -1;
}

// Tries to reach column on the cursor's row by re-sending the unchanged
// cells in between, when the current colours draw them and they cost fewer
// bytes than the move. Returns whether it did.
bool ResendGap(Frame* f, int column, int moveCost) {
  RenderFront* front = f->front;
  bool utf8 = f->target->utf8;
  int row = front->cursorRow, from = front->cursorColumn;
  if (from < 0 || row < 0 || column <= from) return false;
  char bytes[24];
  int size = 0;
  for (int c = from; c < column; ++c) {
    DeviceCell cell = f->grid->cells[row][c];
    if (!ColoursDraw(front->attribute, cell, f->drawn) || !LooksSame(front->cells[row][c], cell, f->drawn))
      return false;
    size += GlyphBytes(cell.character, utf8, bytes + size);
    if (size >= moveCost) return false;
  }
  Append(f, bytes, static_cast<size_t>(size));
  for (int c = from; c < column; ++c)
    front->cells[row][c] = DeviceCell{f->grid->cells[row][c].character, static_cast<uint8_t>(front->attribute)};
  front->cursorColumn = column;
  return true;
}

void PlaceCursor(Frame* f, int column, int row) {
  RenderFront* front = f->front;
  if (front->cursorColumn == column && front->cursorRow == row) return;
  Piece move = MoveFrom(*f, column, row);
  if (front->cursorRow != row || !ResendGap(f, column, move.size)) AppendPiece(f, move);
  front->cursorColumn = column;
  front->cursorRow = row;
}

void DrawCell(Frame* f, int column, int row) {
  RenderFront* front = f->front;
  PlaceCursor(f, column, row);
  DeviceCell cell = f->grid->cells[row][column];
  ColoursFor(f, cell);
  char bytes[4];
  Append(f, bytes, static_cast<size_t>(GlyphBytes(cell.character, f->target->utf8, bytes)));
  front->cells[row][column] = DeviceCell{cell.character, static_cast<uint8_t>(front->attribute)};
  if (column + 1 < f->target->columns) {
    front->cursorColumn = column + 1;
  } else if (f->wrapStaysOn && !f->terminal->wrapDeferred) {
    front->cursorColumn = 0;  // wrapped at once; RowEnd keeps this off the bottom row
    ++front->cursorRow;
  } else {
    // In the last column with autowrap off, or with a wrap deferred: what
    // the next character would do there varies, so the column is unknown.
    front->cursorColumn = -1;
  }
}

// On a terminal that erases in colour: the blank at (column, row), which
// needs drawing, and the blanks after it on the same background. They are
// erased where that costs fewer bytes than writing them (the cursor stays
// at the run's start, which may cost a move to the next cell to draw),
// else written. Returns the column to go on from.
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

// Erases the whole screen in the terminal's current colours; the cursor
// ends at the top-left.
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

// The attribute to erase the screen in: that of the first blank on the
// background that most blanks have; -1 when there is no blank.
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

// Whether the frame might come out shorter by erasing the whole screen
// first: the terminal erases in colour, the whole screen is the grid's, and
// more than one row changes.
bool MayClearFirst(const Frame& f, int changedRows) {
  return f.terminal->erasesInColour && CanEraseScreen(*f.terminal) && !HasOutside(f) && changedRows > 1;
}

// What every way of building one frame shares, worked out once: each is a
// pass over the whole grid.
struct Plan {
  int changedRows;     // rows with a cell to draw, counting up to two
  int clearAttribute;  // what a whole-screen erase is made in; -1: no erase first
  int belowRow;        // a row from which an erase to the end of the screen may pay; -1: none
  int belowAttribute;  // what that erase is made in
};

// Where the frame may erase before it draws.
enum EraseFirst { kEraseNothing, kEraseScreen, kEraseBelow };

// The first row after the top that needs drawing and is all blanks on one
// background, from which an erase to the end of the screen may save the
// rows below (a fresh screen under an unchanged title); -1 when there is
// none, or the front tells nothing yet.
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

// Erases from the start of row to the end of the screen in attribute.
void EraseBelow(Frame* f, int row, int attribute) {
  PlaceCursor(f, 0, row);
  AppendAttribute(f, attribute);
  AppendString(f, f->terminal->eraseDown);
  for (int r = row; r < f->rows; ++r)
    for (int column = 0; column < f->columns; ++column)
      f->front->cells[r][column] = DeviceCell{' ', static_cast<uint8_t>(attribute)};
}

// Builds the frame, from the erase that first says; returns its size, and
// fills out unless it is null.
size_t Build(const DeviceScreen& grid, int bells, RenderFront* front, const RenderTarget& target, const Plan& plan,
             EraseFirst first, RenderOutput* out) {
  Frame f = MakeFrame(&grid, front, target, out);
  const TerminalDescription& terminal = *f.terminal;
  if (f.repaint) RenderInvalidate(front);
  bool hide = terminal.cursorHide.size > 0 && plan.changedRows > 1;
  if (hide) AppendString(&f, terminal.cursorHide);
  // The grid wraps itself; the terminal must not.
  if (f.repaint) AppendString(&f, terminal.wrapOff);
  if (f.repaint && HasOutside(f)) {
    DefaultColours(&f);
    if (CanEraseScreen(terminal)) EraseScreen(&f);
  } else if (first == kEraseScreen) {
    AppendAttribute(&f, plan.clearAttribute);
    EraseScreen(&f);
    for (int row = 0; row < f.rows; ++row)
      for (int column = 0; column < f.columns; ++column)
        front->cells[row][column] = DeviceCell{' ', static_cast<uint8_t>(front->attribute)};
    f.repaint = false;
  }
  for (int row = 0; row < f.rows; ++row) {
    if (first == kEraseBelow && row == plan.belowRow) EraseBelow(&f, row, plan.belowAttribute);
    int end = RowEnd(f, row);
    for (int column = 0; column < end;) {
      if (!NeedsDrawing(f, column, row)) {
        ++column;
      } else if (terminal.erasesInColour && IsBlank(grid.cells[row][column].character, f.drawn)) {
        column = DrawBlanks(&f, column, row);
      } else {
        DrawCell(&f, column, row);
        ++column;
      }
    }
  }
  for (int i = 0; i < std::min(bells, kRenderMaxBells); ++i) Append(&f, "\a", 1);
  if (f.columns > 0 && f.rows > 0) {
    int column = std::clamp(grid.cursorColumn, 0, f.columns - 1);
    int row = std::clamp(grid.cursorRow, 0, f.rows - 1);
    if (front->cursorColumn != column || front->cursorRow != row) {
      AppendPiece(&f, MoveFrom(f, column, row));
      front->cursorColumn = column;
      front->cursorRow = row;
    }
  }
  if (hide) AppendString(&f, terminal.cursorShow);
  front->valid = true;
  if (f.overflow) RenderInvalidate(front);
  if (out) {
    out->size = f.size;
    out->overflow = f.overflow;
  }
  return f.size;
}

// Copies what front knows of the part of the grid on the terminal.
void CopyShown(const RenderFront& from, RenderFront* to, int columns, int rows) {
  to->valid = from.valid;
  to->attribute = from.attribute;
  to->cursorColumn = from.cursorColumn;
  to->cursorRow = from.cursorRow;
  for (int row = 0; row < rows; ++row)
    std::memcpy(to->cells[row], from.cells[row], static_cast<size_t>(std::max(columns, 0)) * sizeof(DeviceCell));
}

}  // namespace

void RenderInvalidate(RenderFront* front) {
  front->valid = false;
  front->attribute = -1;
  front->cursorColumn = -1;
  front->cursorRow = -1;
}

void RenderFrame(const DeviceScreen& grid, int bells, RenderFront* front, const RenderTarget& target,
                 RenderOutput* out) {
  Frame probe = MakeFrame(&grid, front, target, nullptr);
  Plan plan{ChangedRows(probe), -1, -1, -1};
  if (MayClearFirst(probe, plan.changedRows)) {
    plan.clearAttribute = ClearAttribute(probe);
    plan.belowRow = BelowRow(probe, &plan.belowAttribute);
  }
  if (plan.clearAttribute < 0) {
    Build(grid, bells, front, target, plan, kEraseNothing, out);
    return;
  }
  // Each way: the whole-screen erase first built for real on a copy, the
  // others only counted. The copy becomes the front, unless another is no
  // longer (or the first overflowed): then the shortest, the least erasing
  // of equals, is built for real instead.
  static RenderFront scratch, other;
  CopyShown(*front, &scratch, probe.columns, probe.rows);
  size_t best = Build(grid, bells, &scratch, target, plan, kEraseScreen, out);
  EraseFirst choice = out != nullptr && out->overflow ? kEraseNothing : kEraseScreen;
  if (plan.belowRow > 0) {
    CopyShown(*front, &other, probe.columns, probe.rows);
    size_t below = Build(grid, bells, &other, target, plan, kEraseBelow, nullptr);
    if (below <= best) {
      best = below;
      choice = kEraseBelow;
    }
  }
  CopyShown(*front, &other, probe.columns, probe.rows);
  if (Build(grid, bells, &other, target, plan, kEraseNothing, nullptr) <= best) choice = kEraseNothing;
  if (choice == kEraseScreen) {
    CopyShown(scratch, front, probe.columns, probe.rows);
  } else {
    Build(grid, bells, front, target, plan, choice, out);
  }
}

void RenderNotice(const char* text, int bells, RenderFront* front, const RenderTarget& target, RenderOutput* out) {
  Frame f = MakeFrame(nullptr, front, target, out);
  RenderInvalidate(front);
  DefaultColours(&f);
  if (CanEraseScreen(*f.terminal)) {
    EraseScreen(&f);
  } else {
    AppendPiece(&f, CursorPosition(0, 0));
  }
  size_t length = std::strlen(text);
  size_t room = target.columns > 1 ? static_cast<size_t>(target.columns - 1) : 0;
  Append(&f, text, std::min(length, room));
  for (int i = 0; i < std::min(bells, kRenderMaxBells); ++i) Append(&f, "\a", 1);
  RenderInvalidate(front);
  out->size = f.size;
  out->overflow = f.overflow;
}
