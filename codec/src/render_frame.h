// One frame as the renderer builds it: the grid, what the terminal will
// show once the bytes so far are played, where the bytes go, and what a
// cell looks like on the terminal. The colours (render_colour.h) and the
// cells and moves (render_cell.h) are drawn through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "render.h"
#include "render_move.h"

// What the terminal draws for each byte in a frame's mode: the code point
// of its glyph, in UTF-8 or as the ASCII stand-in.
using GlyphTable = const uint32_t*;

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
  bool repaint;        // every cell is drawn; the front's cells tell nothing
  bool wrapStaysOn;    // autowrap is on and can't be turned off
  bool erases;         // an erase leaves the blanks the grid asks for: bce, or no colours at all
  GlyphTable glyphOf;  // the glyph of each byte
  int shownBits;       // the description's: every cell asks
};

// A frame of grid (null for one without a picture, such as the notice)
// onto the terminal target, from what front knows; out null: bytes are only
// counted. Brings the cache of moves to the target's description.
Frame RenderMakeFrame(const DeviceScreen* grid, RenderFront* front, const RenderTarget& target, RenderOutput* out);

// Adds bytes to the frame (or only counts them); past the output's capacity
// the frame overflows and takes no more.
void RenderAppend(Frame* f, const char* bytes, size_t size);
void RenderAppendBytes(Frame* f, std::string_view bytes);
// One of the description's strings.
void RenderAppendString(Frame* f, const DescSlice& text);
void RenderAppendMove(Frame* f, const Move& move);

// The cheapest move from where the terminal's cursor stands to (column, row).
Move RenderMoveFrom(const Frame& f, int column, int row);

// Whether character is drawn as a space.
inline bool RenderIsBlank(uint8_t character, GlyphTable glyphOf) { return glyphOf[character] == ' '; }

// The background colour (0-7) of a TextAttribute.
inline int RenderBackground(int attribute) { return (attribute >> 4) & 0x07; }

// What the terminal shows of a TextAttribute: the bits it can't show
// cleared, so that attributes that look alike compare equal.
inline int RenderShown(const Frame& f, int attribute) { return attribute & f.shownBits; }

// Whether the terminal's colours, the shown attribute (-1 unknown), draw
// cell as the grid means it: its own attribute as shown, or for a blank
// its background alone.
inline bool RenderColoursDraw(const Frame& f, int attribute, DeviceCell cell) {
  if (attribute < 0) return false;
  int wanted = RenderShown(f, cell.attribute);
  return attribute == wanted ||
         (RenderIsBlank(cell.character, f.glyphOf) && RenderBackground(attribute) == RenderBackground(wanted));
}

// Whether a front cell that shows shown (its attribute as shown) looks like
// the grid's wanted: the same glyph in the same colours, or blanks on the
// same background (a blank's foreground and blink show nothing).
inline bool RenderLooksSame(const Frame& f, DeviceCell shown, DeviceCell wanted) {
  return f.glyphOf[shown.character] == f.glyphOf[wanted.character] && RenderColoursDraw(f, shown.attribute, wanted);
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

// The terminal is larger than the grid: there are cells the grid can't cover.
inline bool RenderHasOutside(const Frame& f) {
  return f.target->columns > f.grid->columns || f.target->rows > f.grid->rows;
}
