// The drawing steps of a frame: cells, colours and cursor moves.
#include "render_frame.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "glyphs.h"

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

int GlyphBytes(uint8_t character, bool utf8, char* out) {
  if (utf8) return GlyphUtf8(character, out);
  out[0] = GlyphAscii(character);
  return 1;
}

}  // namespace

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

bool IsBlank(uint8_t character, Drawn drawn) { return drawn[character] == ' '; }

int Background(int attribute) { return (attribute >> 4) & 0x07; }

bool ColoursDraw(int attribute, DeviceCell cell, Drawn drawn) {
  if (attribute < 0) return false;
  return attribute == cell.attribute ||
         (IsBlank(cell.character, drawn) && Background(attribute) == Background(cell.attribute));
}

bool LooksSame(DeviceCell shown, DeviceCell wanted, Drawn drawn) {
  if (shown.character == wanted.character && shown.attribute == wanted.attribute) return true;
  return drawn[shown.character] == drawn[wanted.character] && ColoursDraw(shown.attribute, wanted, drawn);
}

bool NeedsDrawing(const Frame& f, int column, int row) {
  return f.repaint || !LooksSame(f.front->cells[row][column], f.grid->cells[row][column], f.drawn);
}

int RowEnd(const Frame& f, int row) {
  bool wrapsAtOnce = f.wrapStaysOn && !f.terminal->wrapDeferred;
  if (wrapsAtOnce && row == f.target->rows - 1 && f.columns == f.target->columns) return f.columns - 1;
  return f.columns;
}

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

bool HasOutside(const Frame& f) { return f.target->columns > f.grid->columns || f.target->rows > f.grid->rows; }

void AppendAttribute(Frame* f, int attribute) {
  if (f->front->attribute == attribute) return;
  AppendPiece(f, ColourChange(f->front->attribute, attribute));
  f->front->attribute = attribute;
}

void ColoursFor(Frame* f, DeviceCell cell) {
  if (!ColoursDraw(f->front->attribute, cell, f->drawn)) AppendAttribute(f, cell.attribute);
}

void DefaultColours(Frame* f) {
  Append(f, "\x1b[0m", 4);
  f->front->attribute = -1;
}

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
