// A frame's bytes: where they go, and the glyph table every cell asks.
#include "render_frame.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "glyphs.h"

Frame RenderMakeFrame(const DeviceScreen* grid, RenderFront* front, const RenderTarget& target, RenderOutput* out) {
  const TerminalDescription* terminal = target.terminal ? target.terminal : &DescBuiltIn();
  RenderMoveCacheFor(*terminal);
  int columns = grid ? std::min(grid->columns, target.columns) : 0;
  int rows = grid ? std::min(grid->rows, target.rows) : 0;
  // RenderReserve gave the front its room; a grid larger than that is a
  // fault of the caller's, drawn as nothing rather than past the room.
  bool fits = static_cast<size_t>(std::max(columns, 0)) * static_cast<size_t>(std::max(rows, 0)) <= front->room;
  assert(fits);
  if (!fits) columns = rows = 0;
  // Cells kept at another width tell nothing at this one.
  if (front->columns != columns) {
    front->valid = false;
    front->columns = columns;
  }
  bool wrapStaysOn = terminal->autowrap && terminal->sent[kDescRmam].size == 0;
  return Frame{grid,
               front,
               &target,
               terminal,
               out,
               0,
               !fits,
               columns,
               rows,
               !front->valid,
               wrapStaysOn,
               terminal->erasesInColour || terminal->colours == kDescNoColours,
               GlyphsOf(target.utf8),
               terminal->shownBits};
}

void RenderAppend(Frame* f, const char* bytes, size_t size) {
  if (size == 0) return;  // bytes may then be null
  if (f->out) {
    // RenderReserve made room for the worst frame; more is a fault here.
    assert(f->size + size <= f->out->capacity);
    if (f->size + size > f->out->capacity) {
      f->overflow = true;
      return;
    }
    std::memcpy(f->out->bytes + f->size, bytes, size);
  }
  f->size += size;
}

void RenderAppendBytes(Frame* f, std::string_view bytes) { RenderAppend(f, bytes.data(), bytes.size()); }

void RenderAppendString(Frame* f, const DescSlice& text) { RenderAppendBytes(f, DescBytes(*f->terminal, text)); }

void RenderAppendMove(Frame* f, const Move& move) {
  const TerminalDescription& t = *f->terminal;
  for (int i = 0; i < move.steps; ++i) {
    const MoveStep& step = move.step[i];
    if (step.what == kMoveLineFeed) {
      for (int n = 0; n < step.times; ++n) RenderAppend(f, "\n", 1);
    } else if (step.what >= kDescFirstFixed) {
      for (int n = 0; n < step.times; ++n) RenderAppendString(f, t.sent[step.what]);
    } else {
      RenderAppendBytes(f, RenderMoveExpansion(t, step.what, step.p1, step.p2));
    }
  }
}

Move RenderMoveFrom(const Frame& f, int column, int row) {
  return RenderMoveBest(*f.terminal, f.front->cursorColumn, f.front->cursorRow, column, row);
}
