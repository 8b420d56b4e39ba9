// The renderer: grid + front buffer -> one buffer of terminal output.
#include "render.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "render_colour.h"
#include "render_erase.h"
#include "render_frame.h"
#include "sendable.h"

namespace {

// Builds the frame, from the erase that first says; returns its size, and
// fills out unless it is null. Only counting, it stops once the count is
// past limit, which the way it is compared with has beaten.
size_t Build(const DeviceScreen& grid, int bells, RenderFront* front, const RenderTarget& target, const Plan& plan,
             EraseFirst first, RenderOutput* out, size_t limit = SIZE_MAX) {
  Frame f = RenderMakeFrame(&grid, front, target, out);
  const TerminalDescription& terminal = *f.terminal;
  if (f.repaint) RenderInvalidate(front);
  bool hide = terminal.sent[kDescCivis].size > 0 && plan.changedRows > 1;
  if (hide) RenderAppendString(&f, terminal.sent[kDescCivis]);
  // The grid wraps itself; the terminal must not.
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
    if (RowAsShown(f, row)) continue;
    int end = RenderRowEnd(f, row);
    for (int column = 0; column < end;) {
      if (!NeedsDrawing(f, column, row)) {
        ++column;
      } else if (terminal.erasesInColour && IsBlank(grid.cells[row][column].character, f.drawn)) {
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
    // A move alone: cells re-sent only to reach a cell that is drawn.
    RenderMoveCursor(&f, column, row, false);
  }
  if (hide) RenderAppendString(&f, terminal.sent[kDescCnorm]);
  front->valid = true;
  if (f.overflow) RenderInvalidate(front);
  if (out) {
    out->size = f.size;
    out->overflow = f.overflow;
  }
  return f.size;
}

// A few bytes built into a caller's short buffer.
struct ShortOutput {
  char* bytes;
  size_t size;
};

void ShortText(ShortOutput* o, const char* text) {
  size_t length = std::strlen(text);
  std::memcpy(o->bytes + o->size, text, length);
  o->size += length;
}

void ShortString(ShortOutput* o, const DescString& text) {
  std::memcpy(o->bytes + o->size, text.bytes, text.size);
  o->size += text.size;
}

void ShortPiece(ShortOutput* o, const Piece& piece) {
  std::memcpy(o->bytes + o->size, piece.bytes, static_cast<size_t>(piece.size));
  o->size += static_cast<size_t>(piece.size);
}

// Copies what front knows of the part of the grid on the terminal; the
// cells of one that is not valid tell nothing and stay behind.
void CopyShown(const RenderFront& from, RenderFront* to, int columns, int rows) {
  to->valid = from.valid;
  to->attribute = from.attribute;
  to->cursorColumn = from.cursorColumn;
  to->cursorRow = from.cursorRow;
  to->columns = from.columns;
  if (from.valid && columns > 0 && rows > 0)
    std::memcpy(to->cells, from.cells, static_cast<size_t>(columns) * static_cast<size_t>(rows) * sizeof(DeviceCell));
}

}  // namespace

void RenderInvalidate(RenderFront* front) {
  front->valid = false;
  front->attribute = -1;
  front->cursorColumn = -1;
  front->cursorRow = -1;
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
  static RenderFront scratch, other;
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

void RenderNotice(const char* text, int bells, RenderFront* front, const RenderTarget& target, RenderOutput* out) {
  Frame f = RenderMakeFrame(nullptr, front, target, out);
  RenderInvalidate(front);
  RenderDefaultColours(&f);
  if (RenderCanEraseScreen(*f.terminal)) {
    RenderEraseScreen(&f);
  } else {
    RenderPlaceCursor(&f, 0, 0);
  }
  size_t length = std::strlen(text);
  size_t room = target.columns > 1 ? static_cast<size_t>(target.columns - 1) : 0;
  RenderAppend(&f, text, std::min(length, room));
  for (int i = 0; i < bells; ++i) RenderAppend(&f, "\a", 1);
  RenderInvalidate(front);
  out->size = f.size;
  out->overflow = f.overflow;
}

size_t RenderRestore(const TerminalDescription* terminal, char (&out)[kRenderShortMax]) {
  const TerminalDescription& t = terminal ? *terminal : DescBuiltIn();
  ShortOutput o{out, 0};
  Piece reset{};
  RenderColourReset(t, &reset);
  // Where no colours were set, sgr0 still gives back plain text.
  if (t.colours == kDescNoColours) RenderPieceString(&reset, t.sent[kDescSgr0]);
  ShortPiece(&o, reset);
  // The renderer hides the cursor and turns autowrap off only where the
  // description can undo it.
  ShortString(&o, t.sent[kDescCnorm]);
  ShortString(&o, t.sent[kDescSmam]);
  return o.size;
}

size_t RenderBelowPicture(const TerminalDescription* terminal, int rows, char (&out)[kRenderShortMax]) {
  const TerminalDescription& t = terminal ? *terminal : DescBuiltIn();
  ShortOutput o{out, 0};
  Piece reset{};
  RenderColourReset(t, &reset);
  ShortPiece(&o, reset);
  DescString bottom{};
  const int params[2] = {rows - 1, 0};
  if (DescSendable(t.formats[kDescCup], params, 2, &bottom)) ShortString(&o, bottom);
  ShortText(&o, "\r\n");
  return o.size;
}
