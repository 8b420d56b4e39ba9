// The renderer's cells and the cursor's way to them.
#include "render_cell.h"

#include <algorithm>
#include <cstdint>

#include "glyphs.h"

namespace {

// The most bytes a gap re-sent in place of a move takes.
constexpr int kResendMax = 64;

// The bytes the terminal is sent for character's glyph: the glyph table's
// own byte where that is ASCII, as it always is without UTF-8 and for
// nearly every cell of a picture with it.
int GlyphBytes(const Frame& f, uint8_t character, char* out) {
  uint32_t glyph = f.glyphOf[character];
  if (glyph < 0x80) {
    out[0] = static_cast<char>(glyph);
    return 1;
  }
  return GlyphUtf8(character, out);
}

// Whether (column, row) is the bottom-right cell of a terminal that wraps
// as soon as its last column is written.
bool IsWrappingCorner(const Frame& f, int column, int row) {
  return f.wrapStaysOn && !f.terminal->wrapDeferred && row == f.target->rows - 1 && column == f.target->columns - 1;
}

// The cheapest way the entry gives of inserting one glyph at the cursor:
// the bytes before and after it; none where the entry gives no way.
struct InsertWay {
  bool any;
  std::string_view before;
  std::string_view after;
};

InsertWay InsertOne(const TerminalDescription& t) {
  InsertWay way{false, {}, {}};
  size_t best = SIZE_MAX;
  std::string_view befores[3] = {DescBytes(t, t.sent[kDescIch1]), RenderMoveExpansion(t, kDescIch, 1),
                                 DescBytes(t, t.sent[kDescSmir])};
  std::string_view afters[3] = {{}, {}, DescBytes(t, t.sent[kDescRmir])};
  for (int i = 0; i < 3; ++i) {
    size_t cost = befores[i].size() + afters[i].size();
    if (!befores[i].empty() && cost < best) {
      best = cost;
      way = InsertWay{true, befores[i], afters[i]};
    }
  }
  return way;
}

// Appends character's glyph: a byte or three, as nearly every append of a
// frame is, copied without a call.
void AppendGlyph(Frame* f, uint8_t character) {
  char bytes[4];
  int size = GlyphBytes(*f, character, bytes);
  if (f->out && f->size + static_cast<size_t>(size) <= f->out->capacity) {
    for (int i = 0; i < size; ++i) f->out->bytes[f->size + static_cast<size_t>(i)] = bytes[i];
    f->size += static_cast<size_t>(size);
    return;
  }
  RenderAppend(f, bytes, static_cast<size_t>(size));
}

// Sends cell's colours and glyph at the cursor, standing at (column, row);
// the front follows.
void Write(Frame* f, int column, int row, DeviceCell cell) {
  RenderFront* front = f->front;
  RenderColoursFor(f, cell);
  AppendGlyph(f, cell.character);
  RenderFrontRow(*f, row)[column] = DeviceCell{cell.character, static_cast<uint8_t>(front->attribute)};
  if (column + 1 < f->target->columns) {
    front->cursorColumn = column + 1;
  } else if (f->wrapStaysOn && !f->terminal->wrapDeferred) {
    front->cursorColumn = 0;  // wrapped at once; the bottom-right cell never comes here
    ++front->cursorRow;
  } else {
    // In the last column with autowrap off, or with a wrap deferred: what
    // the next character would do there varies, so the column is unknown.
    front->cursorColumn = -1;
  }
}

// The bottom-right cell of a terminal that wraps at once: its glyph written
// one column to the left, then the glyph of that column inserted before it.
void DrawCorner(Frame* f, int column, int row) {
  DeviceCell corner = f->grid->cells[row][column], left = f->grid->cells[row][column - 1];
  if (!RenderPlaceCursor(f, column - 1, row)) return;
  Write(f, column - 1, row, corner);
  if (!RenderPlaceCursor(f, column - 1, row)) return;
  InsertWay way = InsertOne(*f->terminal);
  if (!way.any) return;  // RowEnd keeps such a corner out of every frame
  RenderColoursFor(f, left);
  RenderAppendBytes(f, way.before);
  AppendGlyph(f, left.character);
  RenderAppendBytes(f, way.after);
  RenderFront* front = f->front;
  DeviceCell* shown = RenderFrontRow(*f, row);
  shown[column] = shown[column - 1];
  shown[column - 1] = DeviceCell{left.character, static_cast<uint8_t>(front->attribute)};
  front->cursorColumn = column;
}

}  // namespace

int RenderRowEnd(const Frame& f, int row) {
  if (f.columns == 0 || !IsWrappingCorner(f, f.columns - 1, row)) return f.columns;
  bool cornerLeft = f.columns < 2 || !InsertOne(*f.terminal).any;
  return cornerLeft ? f.columns - 1 : f.columns;
}

int RenderChangedRows(const Frame& f) {
  int changed = 0;
  for (int row = 0; row < f.rows && changed < 2; ++row) {
    if (RenderRowAsShown(f, row)) continue;
    for (int column = 0, end = RenderRowEnd(f, row); column < end; ++column)
      if (RenderNeedsDrawing(f, column, row)) {
        ++changed;
        break;
      }
  }
  return changed;
}

bool RenderResendGap(Frame* f, int column, int moveCost) {
  RenderFront* front = f->front;
  int row = front->cursorRow, from = front->cursorColumn;
  if (from < 0 || row < 0 || column <= from) return false;
  // A gap re-sent is a few cells, cheaper than a move: at most a short
  // move's worth of glyphs.
  int limit = std::min(moveCost, kResendMax);
  char bytes[kResendMax + 4];
  int size = 0;
  for (int c = from; c < column; ++c) {
    DeviceCell cell = f->grid->cells[row][c];
    if (!RenderColoursDraw(*f, front->attribute, cell) || !RenderLooksSame(*f, RenderFrontRow(*f, row)[c], cell))
      return false;
    size += GlyphBytes(*f, cell.character, bytes + size);
    if (size >= limit) return false;
  }
  RenderAppend(f, bytes, static_cast<size_t>(size));
  for (int c = from; c < column; ++c)
    RenderFrontRow(*f, row)[c] = DeviceCell{f->grid->cells[row][c].character, static_cast<uint8_t>(front->attribute)};
  front->cursorColumn = column;
  return true;
}

bool RenderResendTo(Frame* f, int column, int row) {
  RenderFront* front = f->front;
  if (front->cursorColumn == column && front->cursorRow == row) return true;
  return front->cursorRow == row && RenderResendGap(f, column, RenderMoveFrom(*f, column, row).cost);
}

bool RenderMoveCursor(Frame* f, int column, int row, bool resend) {
  RenderFront* front = f->front;
  if (front->cursorColumn == column && front->cursorRow == row) return true;
  Move move = RenderMoveFrom(*f, column, row);
  bool resent = resend && front->cursorRow == row && RenderResendGap(f, column, move.cost);
  if (!resent && move.cost == kMoveNone) return false;
  if (!resent) RenderAppendMove(f, move);
  front->cursorColumn = column;
  front->cursorRow = row;
  return true;
}

bool RenderPlaceCursor(Frame* f, int column, int row) { return RenderMoveCursor(f, column, row, true); }

void RenderDrawCell(Frame* f, int column, int row) {
  if (IsWrappingCorner(*f, column, row)) {
    DrawCorner(f, column, row);
  } else if (RenderPlaceCursor(f, column, row)) {
    Write(f, column, row, f->grid->cells[row][column]);
  }
}
