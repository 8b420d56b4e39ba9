// One frame as the renderer builds it: the grid, what the terminal will
// show once the bytes so far are played, where the bytes go, and the
// drawing steps every way of building a frame shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "render.h"
#include "render_colour.h"
#include "render_move.h"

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
  bool erases;            // an erase leaves the blanks the grid asks for: bce, or no colours at all
  const uint32_t* drawn;  // what the terminal draws for each byte
  int shownBits;          // the description's: every cell asks
};

// What the terminal draws for each byte in this frame's mode: the code
// point of its glyph, UTF-8 or the ASCII stand-in.
using Drawn = const uint32_t*;

// A frame of grid (null for one without a picture, such as the notice)
// onto the terminal target, from what front knows; out null: bytes are only
// counted. Brings the cache of moves to the target's description.
Frame RenderMakeFrame(const DeviceScreen* grid, RenderFront* front, const RenderTarget& target, RenderOutput* out);

// Adds bytes to the frame (or only counts them); past the output's capacity
// the frame overflows and takes no more.
void RenderAppend(Frame* f, const char* bytes, size_t size);
void RenderAppendBytes(Frame* f, std::string_view bytes);
// One of the description's strings.
void RenderAppendString(Frame* f, const DescString& text);
void RenderAppendMove(Frame* f, const Move& move);

// The cheapest move from where the terminal's cursor stands to (column, row).
Move RenderMoveFrom(const Frame& f, int column, int row);

// Whether character is drawn as a space.
inline bool RenderIsBlank(uint8_t character, Drawn drawn) { return drawn[character] == ' '; }

// The background colour (0-7) of a TextAttribute.
inline int RenderBackground(int attribute) { return (attribute >> 4) & 0x07; }

// The attribute of a grid cell as the terminal shows it.
inline int RenderShownOf(const Frame& f, DeviceCell cell) { return cell.attribute & f.shownBits; }

// Whether the terminal's colours, the shown attribute (-1 unknown), draw
// cell as the grid means it: its own attribute as shown, or for a blank
// its background alone.
inline bool RenderColoursDraw(const Frame& f, int attribute, DeviceCell cell) {
  if (attribute < 0) return false;
  int wanted = RenderShownOf(f, cell);
  return attribute == wanted ||
         (RenderIsBlank(cell.character, f.drawn) && RenderBackground(attribute) == RenderBackground(wanted));
}

// Whether a front cell that shows shown (its attribute as shown) looks like
// the grid's wanted: the same glyph in the same colours, or blanks on the
// same background (a blank's foreground and blink show nothing).
inline bool RenderLooksSame(const Frame& f, DeviceCell shown, DeviceCell wanted) {
  return f.drawn[shown.character] == f.drawn[wanted.character] && RenderColoursDraw(f, shown.attribute, wanted);
}

// Row row of the cells the front shows, packed at the frame's width.
inline DeviceCell* RenderFrontRow(const Frame& f, int row) {
  return f.front->cells + static_cast<size_t>(row) * static_cast<size_t>(f.columns);
}

// Whether the cell at (column, row) must be sent: every cell of a repaint,
// else one that the terminal shows differently from the grid.
inline bool RenderNeedsDrawing(const Frame& f, int column, int row) {
  return f.repaint || !RenderLooksSame(f, RenderFrontRow(f, row)[column], f.grid->cells[row][column]);
}

// Whether row shows on the terminal just as the grid holds it, told for
// the whole row at once: the front's cells byte for byte the grid's, where
// every attribute bit shows. False says nothing; the cells then tell.
inline bool RenderRowAsShown(const Frame& f, int row) {
  return !f.repaint && f.shownBits == 0xFF &&
         std::memcmp(RenderFrontRow(f, row), f.grid->cells[row], static_cast<size_t>(f.columns) * sizeof(DeviceCell)) ==
             0;
}

// The columns of row that can be drawn: all of the grid's on the terminal,
// but for the terminal's bottom-right cell where writing it would wrap at
// once and scroll the screen and the entry can't insert a glyph.
int RenderRowEnd(const Frame& f, int row);

// How many of the visible rows hold a cell to draw, counting up to two.
int RenderChangedRows(const Frame& f);

// The terminal is larger than the grid: there are cells the grid can't cover.
bool RenderHasOutside(const Frame& f);

// Sets the terminal's colours to those of attribute as shown, sending only
// the parts that differ.
void RenderAppendAttribute(Frame* f, int attribute);

// Sets the terminal's colours so that they draw cell, changing no more than that needs.
void RenderColoursFor(Frame* f, DeviceCell cell);

// The terminal's default colours: the state after sgr0 and op, which no
// TextAttribute stands for.
void RenderDefaultColours(Frame* f);

// Tries to reach column on the cursor's row by re-sending the unchanged
// cells in between, when the current colours draw them and they cost fewer
// bytes than the move. Returns whether it did.
bool RenderResendGap(Frame* f, int column, int moveCost);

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
