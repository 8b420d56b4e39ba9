// The renderer: grid + front buffer -> one buffer of terminal output.
#include "render.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "glyphs.h"

namespace {

// A short piece of output built on the stack, e.g. one candidate move.
struct Piece {
  int size;
  char bytes[24];
};

// Every piece is a short, bounded move or colour change; a byte past the end
// is a fault in this file. Release builds drop it rather than overrun.
void PieceByte(Piece* piece, char byte) {
  assert(piece->size < static_cast<int>(sizeof piece->bytes));
  if (piece->size < static_cast<int>(sizeof piece->bytes)) piece->bytes[piece->size++] = byte;
}

void PieceText(Piece* piece, const char* text) {
  while (*text) PieceByte(piece, *text++);
}

void PieceNumber(Piece* piece, int value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) PieceByte(piece, digits[--count]);
}

// CSI n final, with n left out where it is 1 (the default).
void PieceCsi(Piece* piece, int count, char final) {
  PieceText(piece, "\x1b[");
  if (count != 1) PieceNumber(piece, count);
  PieceByte(piece, final);
}

void Append(RenderOutput* out, const char* bytes, size_t size) {
  // kRenderCapacity holds the worst frame; more is a fault here.
  assert(out->size + size <= kRenderCapacity);
  if (out->size + size > kRenderCapacity) {
    out->overflow = true;
    return;
  }
  std::memcpy(out->bytes + out->size, bytes, size);
  out->size += size;
}

void AppendPiece(RenderOutput* out, const Piece& piece) { Append(out, piece.bytes, static_cast<size_t>(piece.size)); }

// Absolute placement, CUP with the defaults (row 1, column 1) left out.
Piece CursorPosition(int column, int row) {
  Piece piece{};
  PieceText(&piece, "\x1b[");
  if (row > 0 || column > 0) PieceNumber(&piece, row + 1);
  if (column > 0) {
    PieceByte(&piece, ';');
    PieceNumber(&piece, column + 1);
  }
  PieceByte(&piece, 'H');
  return piece;
}

// The cheapest vertical step by rows (LF never scrolls: the target is on
// the terminal, and the output isn't post-processed in raw mode).
void AddVertical(Piece* piece, int rows) {
  if (rows > 0 && rows <= 3) {
    for (int i = 0; i < rows; ++i) PieceByte(piece, '\n');
  } else if (rows > 0) {
    PieceCsi(piece, rows, 'B');
  } else if (rows == -1) {
    PieceText(piece, "\x1bM");  // reverse index: never at the top row here
  } else if (rows < 0) {
    PieceCsi(piece, -rows, 'A');
  }
}

// The cheapest horizontal step from column to target on one row.
void AddHorizontal(Piece* piece, int column, int target) {
  if (target == column) return;
  if (target == 0) {
    PieceByte(piece, '\r');
  } else if (target > column) {
    PieceCsi(piece, target - column, 'C');
  } else if (column - target <= 3) {
    for (int i = column; i > target; --i) PieceByte(piece, '\b');
  } else {
    Piece back{};
    PieceCsi(&back, column - target, 'D');
    Piece fromLeft{};
    PieceByte(&fromLeft, '\r');
    PieceCsi(&fromLeft, target, 'C');
    const Piece& best = back.size <= fromLeft.size ? back : fromLeft;
    for (int i = 0; i < best.size; ++i) PieceByte(piece, best.bytes[i]);
  }
}

// The cheapest move of the terminal's cursor to (column, row).
Piece CursorMove(const RenderFront& front, int column, int row) {
  Piece absolute = CursorPosition(column, row);
  if (front.cursorRow < 0) return absolute;
  Piece relative{};
  AddVertical(&relative, row - front.cursorRow);
  if (front.cursorColumn >= 0) {
    AddHorizontal(&relative, front.cursorColumn, column);
  } else {
    // Only the row is known (after the last column): CR finds column 0.
    PieceByte(&relative, '\r');
    if (column > 0) PieceCsi(&relative, column, 'C');
  }
  return relative.size < absolute.size ? relative : absolute;
}

int GlyphBytes(uint8_t character, bool utf8, char* out) {
  if (utf8) return GlyphUtf8(character, out);
  out[0] = GlyphAscii(character);
  return 1;
}

// SGR codes for the parts of attribute that differ from the terminal's.
void AppendAttribute(RenderOutput* out, RenderFront* front, int attribute) {
  if (front->attribute == attribute) return;
  int fg = attribute & 0x0F, bg = (attribute >> 4) & 0x07, blink = attribute >> 7;
  int fgCode = (fg < 8 ? 30 : 90) + RenderAnsiColor(fg & 7);
  int bgCode = 40 + RenderAnsiColor(bg);
  bool known = front->attribute >= 0;
  int old = known ? front->attribute : 0;
  Piece piece{};
  PieceText(&piece, "\x1b[");
  bool first = true;
  auto add = [&](int code) {
    if (!first) PieceByte(&piece, ';');
    PieceNumber(&piece, code);
    first = false;
  };
  // Unknown colours start from a reset, which also clears bold, reverse
  // and the like that a shell may have left on.
  if (!known) add(0);
  if (known ? blink != (old >> 7) : blink) add(blink ? 5 : 25);
  if (!known || fg != (old & 0x0F)) add(fgCode);
  if (!known || bg != ((old >> 4) & 0x07)) add(bgCode);
  PieceByte(&piece, 'm');
  AppendPiece(out, piece);
  front->attribute = attribute;
}

bool SameCell(DeviceCell a, DeviceCell b) { return a.character == b.character && a.attribute == b.attribute; }

// Tries to reach column on the cursor's row by re-sending the unchanged
// cells in between, when they carry the current colours and cost fewer
// bytes than the move. Returns whether it did.
bool ResendGap(const DeviceScreen& grid, RenderFront* front, const RenderTarget& target, int column, int moveCost,
               RenderOutput* out) {
  int row = front->cursorRow, from = front->cursorColumn;
  if (from < 0 || row < 0 || column <= from) return false;
  char bytes[24];
  int size = 0;
  for (int c = from; c < column; ++c) {
    DeviceCell cell = grid.cells[row][c];
    if (cell.attribute != front->attribute || !SameCell(cell, front->cells[row][c])) return false;
    size += GlyphBytes(cell.character, target.utf8, bytes + size);
    if (size >= moveCost) return false;
  }
  Append(out, bytes, static_cast<size_t>(size));
  front->cursorColumn = column;
  return true;
}

void DrawCell(const DeviceScreen& grid, RenderFront* front, const RenderTarget& target, int column, int row,
              RenderOutput* out) {
  if (front->cursorColumn != column || front->cursorRow != row) {
    Piece move = CursorMove(*front, column, row);
    bool sameRow = front->cursorRow == row;
    if (!sameRow || !ResendGap(grid, front, target, column, move.size, out)) AppendPiece(out, move);
  }
  DeviceCell cell = grid.cells[row][column];
  AppendAttribute(out, front, cell.attribute);
  char bytes[4];
  Append(out, bytes, static_cast<size_t>(GlyphBytes(cell.character, target.utf8, bytes)));
  front->cells[row][column] = cell;
  // Autowrap is off, so the cursor stays in the last column; whether the
  // next character would then overwrite it varies, so the column is unknown.
  front->cursorRow = row;
  front->cursorColumn = column + 1 < target.columns ? column + 1 : -1;
}

}  // namespace

int RenderAnsiColor(int color) { return ((color & 1) << 2) | (color & 2) | ((color & 4) >> 2); }

void RenderInvalidate(RenderFront* front) {
  front->valid = false;
  front->attribute = -1;
  front->cursorColumn = -1;
  front->cursorRow = -1;
}

void RenderFrame(const DeviceScreen& grid, int bells, RenderFront* front, const RenderTarget& target,
                 RenderOutput* out) {
  out->size = 0;
  out->overflow = false;
  int columns = std::min(grid.columns, target.columns);
  int rows = std::min(grid.rows, target.rows);
  bool repaint = !front->valid;
  if (repaint) {
    RenderInvalidate(front);
    Append(out, "\x1b[?7l", 5);  // the grid wraps itself; the terminal must not
  }
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      if (repaint || !SameCell(grid.cells[row][column], front->cells[row][column]))
        DrawCell(grid, front, target, column, row, out);
  for (int i = 0; i < std::min(bells, kRenderMaxBells); ++i) Append(out, "\a", 1);
  if (columns > 0 && rows > 0) {
    int column = std::clamp(grid.cursorColumn, 0, columns - 1);
    int row = std::clamp(grid.cursorRow, 0, rows - 1);
    if (front->cursorColumn != column || front->cursorRow != row) {
      AppendPiece(out, CursorMove(*front, column, row));
      front->cursorColumn = column;
      front->cursorRow = row;
    }
  }
  front->valid = true;
  if (out->overflow) RenderInvalidate(front);
}
