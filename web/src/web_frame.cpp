// The page's frames: rows and runs that changed, as 16-bit words.
#include "web_frame.h"

#include <algorithm>

#include "glyphs.h"

namespace {

// Turns a device screen into the words that update the page. WebFramePlan first makes the front
// the new picture, keeping a copy of the old one, then splits each row of both into runs and
// compares them. A row alike in layout and text is skipped, one alike in layout sends only its
// changed runs, and any other is sent whole. With nothing changed, the frame is just its four
// header words.
constexpr DeviceCell kBlank = {' ', 0x07};

// One run of a row: cells [start, end) of one attribute word.
struct Run {
  int start;
  int end;
  uint16_t attribute;
};

struct Runs {
  int count;
  Run runs[kWebColumns];
};

uint16_t AttributeAt(const DeviceCell (&row)[kWebColumns], int column, int cursorColumn) {
  return static_cast<uint16_t>(row[column].attribute | (column == cursorColumn ? kWebCursorRun : 0));
}

// The runs of row, the cell at cursorColumn (-1: none in this row) one of
// its own.
void SplitRuns(const DeviceCell (&row)[kWebColumns], int cursorColumn, Runs* out) {
  out->count = 0;
  for (int column = 0; column < kWebColumns;) {
    uint16_t attribute = AttributeAt(row, column, cursorColumn);
    int start = column;
    // The cursor's cell ends its run at once, whatever follows.
    do ++column;
    while (column < kWebColumns && !(attribute & kWebCursorRun) && AttributeAt(row, column, cursorColumn) == attribute);
    out->runs[out->count++] = Run{start, column, attribute};
  }
}

// Run indexes mean the same on both sides only when this holds. The cursor's bit is part of the
// attribute, so a cursor that moves changes the layout of the rows it leaves and enters.
bool SameLayout(const Runs& a, const Runs& b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < a.count; ++i)
    if (a.runs[i].start != b.runs[i].start || a.runs[i].end != b.runs[i].end ||
        a.runs[i].attribute != b.runs[i].attribute)
      return false;
  return true;
}

bool SameText(const DeviceCell (&a)[kWebColumns], const DeviceCell (&b)[kWebColumns], const Run& run) {
  for (int column = run.start; column < run.end; ++column)
    if (a[column].character != b[column].character) return false;
  return true;
}

// Has no bounds check: kWebFrameMax covers the worst row, 3 words and then 80 runs of attribute,
// length and one character, 243 in all.
void Put(WebFrame* frame, uint16_t word) { frame->words[frame->size++] = word; }

void PutText(WebFrame* frame, const DeviceCell (&row)[kWebColumns], const Run& run) {
  Put(frame, static_cast<uint16_t>(run.end - run.start));
  for (int column = run.start; column < run.end; ++column) {
    uint8_t character = row[column].character;
    Put(frame, static_cast<uint16_t>(character == 0 ? ' ' : GlyphCodePoint(character)));
  }
}

int CursorIn(const WebFront& front, int row) { return front.cursorRow == row ? front.cursorColumn : -1; }

}  // namespace

void WebFrameInvalidate(WebFront* front) { front->valid = false; }

void WebFramePlan(const DeviceScreen& grid, int bells, WebFront* front, WebFrame* frame) {
  // Copied before front is overwritten below, as the comparison needs the old cells and cursor.
  WebFront before = *front;
  front->cursorColumn = std::clamp(grid.cursorColumn, 0, kWebColumns - 1);
  front->cursorRow = std::clamp(grid.cursorRow, 0, kWebRows - 1);
  for (int row = 0; row < kWebRows; ++row)
    for (int column = 0; column < kWebColumns; ++column)
      front->cells[row][column] =
          row < grid.rows && column < grid.columns && grid.cells != nullptr ? grid.cells[row][column] : kBlank;
  front->valid = true;

  frame->size = 0;
  Put(frame, static_cast<uint16_t>(front->cursorColumn));
  Put(frame, static_cast<uint16_t>(front->cursorRow));
  // Held to what one word can carry: 70000 bells go out as 65535.
  Put(frame, static_cast<uint16_t>(std::clamp(bells, 0, 0xFFFF)));
  Put(frame, 0);  // the count of rows, once known
  uint16_t rowsSent = 0;
  for (int row = 0; row < kWebRows; ++row) {
    const DeviceCell(&now)[kWebColumns] = front->cells[row];
    Runs runs;
    SplitRuns(now, CursorIn(*front, row), &runs);
    // Filled only when before is valid, so each use must test that first.
    Runs old;
    if (before.valid) {
      SplitRuns(before.cells[row], CursorIn(before, row), &old);
      if (SameLayout(runs, old) && SameText(now, before.cells[row], Run{0, kWebColumns, 0})) continue;
    }
    ++rowsSent;
    Put(frame, static_cast<uint16_t>(row));
    if (before.valid && SameLayout(runs, old)) {
      Put(frame, kWebRowTexts);
      // Kept as an index because the count grows as changed runs are found.
      size_t countAt = frame->size;
      Put(frame, 0);
      for (int i = 0; i < runs.count; ++i) {
        if (SameText(now, before.cells[row], runs.runs[i])) continue;
        ++frame->words[countAt];
        Put(frame, static_cast<uint16_t>(i));
        PutText(frame, now, runs.runs[i]);
      }
    } else {
      Put(frame, kWebRowRuns);
      Put(frame, static_cast<uint16_t>(runs.count));
      for (int i = 0; i < runs.count; ++i) {
        Put(frame, runs.runs[i].attribute);
        PutText(frame, now, runs.runs[i]);
      }
    }
  }
  frame->words[3] = rowsSent;
}
