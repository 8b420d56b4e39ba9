// The renderer's cost model: cursor moves and colour changes as pieces.
#include "render_cost.h"

#include <cassert>

#include "render.h"

namespace {

// CSI n final, with n left out where it is 1 (the default).
void PieceCsi(Piece* piece, int count, char final) {
  PieceText(piece, "\x1b[");
  if (count != 1) PieceNumber(piece, count);
  PieceByte(piece, final);
}

// The cheapest vertical step by rows.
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

}  // namespace

// Every piece is a short, bounded move or colour change; Release builds
// drop a byte past the end rather than overrun.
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

int Digits(int value) {
  int digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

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

Piece CursorMove(int fromColumn, int fromRow, int column, int row, bool crFirst) {
  Piece absolute = CursorPosition(column, row);
  if (fromRow < 0) return absolute;
  Piece relative{};
  if (fromColumn >= 0) {
    AddVertical(&relative, row - fromRow);
    AddHorizontal(&relative, fromColumn, column);
  } else {
    // Only the row is known (after the last column): CR finds column 0.
    if (crFirst) PieceByte(&relative, '\r');
    AddVertical(&relative, row - fromRow);
    if (!crFirst) PieceByte(&relative, '\r');
    if (column > 0) PieceCsi(&relative, column, 'C');
  }
  return relative.size < absolute.size ? relative : absolute;
}

Piece ColourChange(int from, int to) {
  int fg = to & 0x0F, bg = (to >> 4) & 0x07, blink = to >> 7;
  int fgCode = (fg < 8 ? 30 : 90) + RenderAnsiColor(fg & 7);
  int bgCode = 40 + RenderAnsiColor(bg);
  bool known = from >= 0;
  int old = known ? from : 0;
  Piece piece{};
  PieceText(&piece, "\x1b[");
  bool first = true;
  auto add = [&](int code) {
    if (!first) PieceByte(&piece, ';');
    PieceNumber(&piece, code);
    first = false;
  };
  if (!known) add(0);
  if (known ? blink != (old >> 7) : blink) add(blink ? 5 : 25);
  if (!known || fg != (old & 0x0F)) add(fgCode);
  if (!known || bg != ((old >> 4) & 0x07)) add(bgCode);
  PieceByte(&piece, 'm');
  return piece;
}

int RenderAnsiColor(int color) { return ((color & 1) << 2) | (color & 2) | ((color & 4) >> 2); }
