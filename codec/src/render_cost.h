// The renderer's cost model: the bytes of every cursor move and colour
// change it can send, each built as a short piece on the stack so that the
// ways of getting somewhere can be compared by length before one is sent.
#pragma once

// A short piece of output, e.g. one candidate move.
struct Piece {
  int size;
  char bytes[24];
};

// Adds to a piece; a byte past its end is a fault in the caller.
void PieceByte(Piece* piece, char byte);
void PieceText(Piece* piece, const char* text);
// value (>= 0) in decimal.
void PieceNumber(Piece* piece, int value);

// The decimal digits value (>= 0) takes.
int Digits(int value);

// Absolute placement at the 0-based (column, row): CUP with the defaults
// (row 1, column 1) left out.
Piece CursorPosition(int column, int row);

// The cheapest move of the cursor from (fromColumn, fromRow), either -1
// when unknown, to (column, row): absolute, or relative by LF, RI, BS, CR
// and CUU/CUD/CUF/CUB, whichever is shortest. crFirst: the cursor may be
// waiting after the last column for a wrap, which CR ends on every
// terminal and LF not. LF never scrolls here: the target is on the
// terminal, and the output isn't post-processed in raw mode.
Piece CursorMove(int fromColumn, int fromRow, int column, int row, bool crFirst);

// The SGR that turns the terminal's colours from attribute from (-1:
// unknown) to attribute to: the sixteen text-mode colours as ANSI (bright
// foregrounds as 90-97), blink as 5 and 25, only the parts that differ.
// Unknown colours start from a reset, which also clears bold, reverse and
// the like that a shell may have left on.
Piece ColourChange(int from, int to);
