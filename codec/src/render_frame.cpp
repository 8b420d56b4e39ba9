// The drawing steps of a frame: cells, colours and cursor moves.
#include "render_frame.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "glyphs.h"

namespace {

// The most bytes a gap re-sent in place of a move takes.
constexpr int kResendMax = 64;

// What the terminal draws for each byte, in UTF-8 and as ASCII stand-ins:
// built once, since every cell of every frame asks.
struct DrawnTable {
  uint32_t glyph[2][256];  // [utf8][byte]
};

const DrawnTable& Drawns() {
  // A flag rather than a guarded static, as for the built-in description.
  static DrawnTable table;
  static bool built = false;
  if (!built) {
    for (int byte = 0; byte < 256; ++byte) {
      table.glyph[0][byte] = static_cast<uint8_t>(GlyphAscii(static_cast<uint8_t>(byte)));
      table.glyph[1][byte] = GlyphCodePoint(static_cast<uint8_t>(byte));
    }
    built = true;
  }
  return table;
}

// The bytes the terminal is sent for character's glyph: the drawn table's
// own byte where that is ASCII, as it always is without UTF-8 and for
// nearly every cell of a picture with it.
int GlyphBytes(const Frame& f, uint8_t character, char* out) {
  uint32_t drawn = f.drawn[character];
  if (drawn < 0x80) {
    out[0] = static_cast<char>(drawn);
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
               Drawns().glyph[target.utf8],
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

void RenderAppendString(Frame* f, const DescString& text) { RenderAppendBytes(f, DescBytes(*f->terminal, text)); }

void RenderAppendMove(Frame* f, const Move& move) {
  const TerminalDescription& t = *f->terminal;
  for (int i = 0; i < move.steps; ++i) {
    const MoveStep& step = move.step[i];
    if (step.what == kMoveLineFeed) {
      for (int n = 0; n < step.a; ++n) RenderAppend(f, "\n", 1);
    } else if (step.what >= kDescFirstFixed) {
      for (int n = 0; n < step.a; ++n) RenderAppendString(f, t.sent[step.what]);
    } else {
      RenderAppendBytes(f, RenderMoveExpansion(t, step.what, step.a, step.b));
    }
  }
}

Move RenderMoveFrom(const Frame& f, int column, int row) {
  return RenderMoveBest(*f.terminal, f.front->cursorColumn, f.front->cursorRow, column, row);
}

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

bool RenderHasOutside(const Frame& f) { return f.target->columns > f.grid->columns || f.target->rows > f.grid->rows; }

void RenderAppendAttribute(Frame* f, int attribute) {
  int shown = RenderShown(*f->terminal, attribute);
  if (f->front->attribute == shown) return;
  RenderColourChange(f, f->front->attribute, shown);
  f->front->attribute = shown;
}

void RenderColoursFor(Frame* f, DeviceCell cell) {
  if (!RenderColoursDraw(*f, f->front->attribute, cell)) RenderAppendAttribute(f, cell.attribute);
}

void RenderDefaultColours(Frame* f) {
  RenderColourReset(f, false);
  f->front->attribute = kRenderDefaultColours;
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
