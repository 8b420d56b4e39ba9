// The renderer's cells: each one sent with its colours and glyph, the
// cursor brought to it the cheapest way (or by re-sending the few cells in
// between), and the terminal's last column and bottom-right corner, where
// writing may wrap.
#pragma once

#include "render_colour.h"
#include "render_frame.h"

// The columns of row that can be drawn: all of the grid's on the terminal,
// but for the terminal's bottom-right cell where writing it would wrap at
// once and scroll the screen and the entry can't insert a glyph.
int RenderRowEnd(const Frame& f, int row);

// How many of the visible rows hold a cell to draw, counting up to two.
int RenderChangedRows(const Frame& f);

// Tries to reach column on the cursor's row by re-sending the unchanged
// cells in between, when the current colours draw them and they cost fewer
// bytes than the move. Returns whether it did.
bool RenderResendGap(Frame* f, int column, int moveCost);

// Brings the cursor to (column, row) by re-sending the cells in between,
// where it stands on that row, left of it, and that is cheaper than a move;
// whether it stands there now (it may already).
bool RenderResendTo(Frame* f, int column, int row);

// Moves the terminal's cursor to (column, row) the cheapest way, with
// resend re-sending the cells in between where that is shorter. False,
// with nothing sent, where the entry gives no way there.
bool RenderMoveCursor(Frame* f, int column, int row, bool resend);

// MoveCursor with resending, on the way to a cell to draw.
bool RenderPlaceCursor(Frame* f, int column, int row);

// Sends the grid's cell at (column, row): the cursor there, its colours,
// its glyph; the front follows, the cursor's column unknown after the last
// column unless the terminal wrapped at once. The bottom-right cell of a
// terminal that wraps at once is written one column to its left and
// pushed into place by inserting the cell that belongs there. A cell the
// cursor can't reach is left as it is.
void RenderDrawCell(Frame* f, int column, int row);
