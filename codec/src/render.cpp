// The renderer: grid + front buffer -> one buffer of terminal output.
#include "render.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "render_erase.h"

namespace {

// Puts bytes before all the frame has so far.
void PutFirst(Frame* f, std::string_view bytes) {
  size_t size = f->size;
  RenderAppendBytes(f, bytes);
  if (!f->out || f->overflow) return;
  std::memmove(f->out->bytes + bytes.size(), f->out->bytes, size);
  std::memcpy(f->out->bytes, bytes.data(), bytes.size());
}

// Builds the frame, from the erase that first says; returns its size, and
// fills out unless it is null. Only counting, it stops once the count is
// past limit, which the way it is compared with has beaten.
size_t Build(const DeviceScreen& grid, int bells, RenderFront* front, const RenderTarget& target, const Plan& plan,
             EraseFirst first, RenderOutput* out, size_t limit = SIZE_MAX) {
  Frame f = RenderMakeFrame(&grid, front, target, out);
  const TerminalDescription& terminal = *f.terminal;
  RenderAppendBytes(&f, target.lead.substr(0, kRenderLeadMax));
  if (f.repaint) RenderInvalidate(front);
  // The grid wraps itself; a terminal that wraps as soon as its last
  // column is written must not.
  if (f.repaint) RenderAppendString(&f, terminal.sent[kDescRmam]);
  if (f.repaint && RenderHasOutside(f)) {
    RenderDefaultColours(&f);
    if (RenderCanEraseScreen(terminal)) RenderEraseScreen(&f);
  } else if (first == kEraseScreen) {
    RenderAppendAttribute(&f, plan.clearAttribute);
    RenderEraseScreen(&f);
    std::fill_n(front->cells, static_cast<size_t>(f.rows) * static_cast<size_t>(f.columns),
                DeviceCell{' ', static_cast<uint8_t>(front->attribute)});
    f.repaint = false;
  }
  for (int row = 0; row < f.rows; ++row) {
    if (!out && f.size > limit) return f.size;
    if (first == kEraseBelow && row == plan.belowRow) RenderEraseBelow(&f, row, plan.belowAttribute);
    if (RenderRowAsShown(f, row)) continue;
    int end = RenderRowEnd(f, row);
    for (int column = 0; column < end;) {
      if (!RenderNeedsDrawing(f, column, row)) {
        ++column;
      } else if (f.erases && RenderIsBlank(grid.cells[row][column].character, f.glyphOf)) {
        column = RenderDrawBlanks(&f, column, row);
      } else {
        RenderDrawCell(&f, column, row);
        ++column;
      }
    }
  }
  for (int i = 0; i < bells; ++i) RenderAppend(&f, "\a", 1);
  if (f.columns > 0 && f.rows > 0) {
    int column = std::clamp(grid.cursorColumn, 0, f.columns - 1);
    int row = std::clamp(grid.cursorRow, 0, f.rows - 1);
    // Writing the few cells up to its place may bring the cursor there;
    // where it must be moved instead, it would be seen going back from the
    // cells written, so it is hidden while they are: the hide goes first.
    bool moves = !RenderResendTo(&f, column, row);
    if (moves && plan.changedRows > 1 && terminal.sent[kDescCivis].size > 0 && !target.restoreFollows) {
      PutFirst(&f, DescBytes(terminal, terminal.sent[kDescCivis]));
      front->cursorShown = false;
    }
    if (moves) RenderMoveCursor(&f, column, row, false);
  }
  // Shown at the end of every frame, where nothing else is known of it;
  // the restore shows it where it follows.
  if (!front->cursorShown && !target.restoreFollows && terminal.sent[kDescCnorm].size > 0) {
    RenderAppendString(&f, terminal.sent[kDescCnorm]);
    front->cursorShown = true;
  }
  front->valid = true;
  if (f.overflow) RenderInvalidate(front);
  if (out) {
    out->size = f.size;
    out->overflow = f.overflow;
  }
  return f.size;
}

// Room for n things of T at *room, of which *have there are: grown to n
// where that is more, what was there dropped. False where memory runs out.
template <typename T>
bool Grow(T** room, size_t* have, size_t n) {
  if (n <= *have) return true;
  T* grown = new (std::nothrow) T[n];
  if (!grown) return false;
  delete[] * room;
  *room = grown;
  *have = n;
  return true;
}

// The renderer's own fronts, for comparing the ways of building one frame.
RenderFront scratch, other;

// Copies what front knows of the part of the grid on the terminal; the
// cells of one that is not valid tell nothing and stay behind.
void CopyShown(const RenderFront& from, RenderFront* to, int columns, int rows) {
  to->valid = from.valid;
  to->attribute = from.attribute;
  to->cursorColumn = from.cursorColumn;
  to->cursorRow = from.cursorRow;
  to->cursorShown = from.cursorShown;
  to->columns = from.columns;
  if (from.valid && columns > 0 && rows > 0)
    std::memcpy(to->cells, from.cells, static_cast<size_t>(columns) * static_cast<size_t>(rows) * sizeof(DeviceCell));
}

}  // namespace

bool RenderReserve(int columns, int rows, int bells, const TerminalDescription* terminal, RenderFront* front,
                   RenderOutput* out) {
  const TerminalDescription& t = terminal ? *terminal : DescBuiltIn();
  size_t cells = static_cast<size_t>(std::max(columns, 0)) * static_cast<size_t>(std::max(rows, 0));
  // One cell's worst: a move, a colour change, a glyph, or an erase in
  // their place; the frame's own strings around them (the cursor hidden and
  // shown, autowrap, the screen or the rows below erased, the corner's
  // insertion, the last move) take a few of those more.
  size_t cell = static_cast<size_t>(t.moveLimit) + RenderLongestColourChange(t) + t.longest + 4;
  size_t bytes = (cells + 16) * cell + static_cast<size_t>(std::max(bells, 0)) + kRenderNoticeMax + kRenderLeadMax;
  size_t had = front->room;
  if (!RenderMoveReserve(t.moveLimit) || !Grow(&scratch.cells, &scratch.room, cells) ||
      !Grow(&other.cells, &other.room, cells) || !Grow(&front->cells, &front->room, cells) ||
      !Grow(&out->bytes, &out->capacity, bytes))
    return false;
  if (front->room != had) RenderInvalidate(front);
  return true;
}

void RenderInvalidate(RenderFront* front) {
  front->valid = false;
  front->attribute = -1;
  front->cursorColumn = -1;
  front->cursorRow = -1;
  front->cursorShown = false;
}

void RenderFrame(const DeviceScreen& grid, int bells, RenderFront* front, const RenderTarget& target,
                 RenderOutput* out) {
  Frame probe = RenderMakeFrame(&grid, front, target, nullptr);
  Plan plan{RenderChangedRows(probe), -1, -1, -1};
  if (RenderMayClearFirst(probe, plan.changedRows)) {
    plan.clearAttribute = RenderClearAttribute(probe);
    plan.belowRow = RenderBelowRow(probe, &plan.belowAttribute);
  }
  if (plan.clearAttribute < 0) {
    Build(grid, bells, front, target, plan, kEraseNothing, out);
    return;
  }
  // Each way: the whole-screen erase first built for real on a copy, the
  // others only counted. The copy becomes the front, unless another is no
  // longer (or the first overflowed): then the shortest, the least erasing
  // of equals, is built for real instead.
  size_t cells = static_cast<size_t>(probe.columns) * static_cast<size_t>(probe.rows);
  if (scratch.room < cells || other.room < cells) {
    Build(grid, bells, front, target, plan, kEraseNothing, out);
    return;
  }
  if (probe.repaint) {
    // Nothing is known of the terminal (the first frame, after a resize or
    // a stop): the screen's erase is built for real at once. It is kept
    // unless a repaint without it may be no longer, which only a count can
    // tell. The front's cells tell nothing, so only what it knows besides
    // is kept for that (there is no erase below without them).
    RenderFront known = *front;
    size_t best = Build(grid, bells, front, target, plan, kEraseScreen, out);
    bool overflowed = out != nullptr && out->overflow;
    if (!overflowed && RenderRepaintLeast(probe, bells) > best) return;
    RenderFront counted = known;
    counted.cells = other.cells;
    counted.room = other.room;
    if (!overflowed && Build(grid, bells, &counted, target, plan, kEraseNothing, nullptr, best) > best) return;
    known.cells = front->cells;
    known.room = front->room;
    *front = known;
    Build(grid, bells, front, target, plan, kEraseNothing, out);
    return;
  }
  CopyShown(*front, &scratch, probe.columns, probe.rows);
  size_t best = Build(grid, bells, &scratch, target, plan, kEraseScreen, out);
  EraseFirst choice = out != nullptr && out->overflow ? kEraseNothing : kEraseScreen;
  if (plan.belowRow > 0) {
    CopyShown(*front, &other, probe.columns, probe.rows);
    size_t below = Build(grid, bells, &other, target, plan, kEraseBelow, nullptr, best);
    if (below <= best) {
      best = below;
      choice = kEraseBelow;
    }
  }
  CopyShown(*front, &other, probe.columns, probe.rows);
  if (Build(grid, bells, &other, target, plan, kEraseNothing, nullptr, best) <= best) choice = kEraseNothing;
  if (choice == kEraseScreen) {
    CopyShown(scratch, front, probe.columns, probe.rows);
  } else {
    Build(grid, bells, front, target, plan, choice, out);
  }
}
