// Turns the device grid into terminal output: a diff against a copy of what
// the terminal shows, built into one buffer for one write. Pure over its
// arguments, so it is tested without a terminal.
#pragma once

#include <cstddef>

#include "device.h"

// Bells rung per frame at most: more in one burst can't be told apart.
constexpr int kRenderMaxBells = 16;

// Room for the worst frame: every cell with its own cursor placement
// (at most 10 bytes), attribute (at most 12) and 3-byte glyph.
constexpr size_t kRenderCapacity = static_cast<size_t>(kDeviceMaxRows) * kDeviceMaxColumns * 32 + 64;

// What the terminal is known to show.
struct RenderFront {
  bool valid;        // false: unknown; the next frame paints every cell
  int attribute;     // the TextAttribute the terminal's colours stand for; -1 unknown
  int cursorColumn;  // the terminal's cursor, 0-based; -1 unknown
  int cursorRow;
  DeviceCell cells[kDeviceMaxRows][kDeviceMaxColumns];  // valid within the target's size
};

// The terminal drawn on.
struct RenderTarget {
  int columns;  // its current size: the grid is clipped to it
  int rows;
  bool utf8;    // glyphs in UTF-8, else ASCII stand-ins
};

struct RenderOutput {
  size_t size;
  bool overflow;  // the frame did not fit; never expected, front invalidated
  char bytes[kRenderCapacity];
};

// Forgets what the terminal shows, so that the next frame repaints it all
// (after a resize or a return from a stop).
void RenderInvalidate(RenderFront* front);

// Builds into out the bytes that make the terminal show grid: changed cells
// only, colours only where they change, cursor moves only where the next
// cell isn't adjacent, bells BELs (at most kRenderMaxBells),
// then the cursor to the grid's cursor (clamped onto the visible grid).
// Never erases with ED/EL/ECH: blanks are written as spaces so that every
// cell carries its background. A full repaint starts by switching the
// terminal's autowrap off. front is updated to what the bytes leave shown.
void RenderFrame(const DeviceScreen& grid, int bells, RenderFront* front, const RenderTarget& target,
                 RenderOutput* out);

// The ANSI colour number (0-7) of text-mode colour (0-7): red and blue swap.
int RenderAnsiColor(int color);
