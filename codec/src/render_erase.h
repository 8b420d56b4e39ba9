// The renderer's erases, where an erase leaves the blanks the grid asks
// for (a terminal that erases in colour, or one drawn without colours): a run of
// blanks, the whole screen, or everything below a row, each chosen only
// where it makes the frame shorter.
#pragma once

#include "render_cell.h"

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

// Where an erase leaves the blanks the grid asks for: the blank at (column, row), which
// needs drawing, and the blanks after it on the same background. They are
// erased where that costs fewer bytes than writing them (the cursor stays
// at the run's start, which may cost a move to the next cell to draw),
// else written. Returns the column to go on from.
int RenderDrawBlanks(Frame* f, int column, int row);

// Whether the terminal can erase its whole screen (clear, or ED from home).
bool RenderCanEraseScreen(const TerminalDescription& terminal);

// Erases the whole screen in the terminal's current colours; the cursor
// ends at the top-left.
void RenderEraseScreen(Frame* f);

// The attribute to erase the screen in: that of the first blank on the
// background that most blanks have; -1 when there is no blank.
int RenderClearAttribute(const Frame& f);

// Whether the frame might come out shorter by erasing the whole screen
// first: an erase leaves the blanks the grid asks for, the whole screen is
// the grid's, and more than one row changes.
bool RenderMayClearFirst(const Frame& f, int changedRows);

// The first row after the top that needs drawing and is all blanks on one
// background, from which an erase to the end of the screen may save the
// rows below (a fresh screen under an unchanged title); -1 when there is
// none, or the front tells nothing yet.
int RenderBelowRow(const Frame& f, int* attribute);

// Erases from the start of row to the end of the screen in attribute.
void RenderEraseBelow(Frame* f, int row, int attribute);

// No more than the bytes of a repaint (every cell drawn) that does not
// erase the screen first: its lead, its rmam and bells, a byte for each
// glyph, and on each row with blanks the fewer of a byte for each and the
// shortest erase. A frame that erases first and comes out shorter than
// this needs no comparing with one that does not.
size_t RenderRepaintLeast(const Frame& f, int bells);
