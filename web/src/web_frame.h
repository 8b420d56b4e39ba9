// What a frame sends the page: the grid compared with a front copy of what
// the page's DOM shows, and the rows and runs that changed, in one array of
// 16-bit words that the page's script reads (web/page/grid.js, draw).
// Pure, so it is tested without a browser.
//
// The page draws each row as one element whose children are the row's runs:
// the longest stretches of cells of one attribute, the cell under the
// cursor a run of its own. A row whose runs keep their places and
// attributes has the text of the runs that changed replaced; any other row
// that changed is drawn again, run by run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device.h"

// The page's grid is the dialogue's 80 x 25, whatever the window: the page
// scales it.
constexpr int kWebColumns = 80;
constexpr int kWebRows = 25;

// A run's word of attribute: the cell's TextAttribute in the low byte, and
// this bit for the run that is the cursor's cell.
constexpr uint16_t kWebCursorRun = 0x100;

// How a row is sent.
enum WebRowKind : uint16_t {
  kWebRowRuns = 0,   // count runs follow, each: attribute word, length, that many UTF-16 units
  kWebRowTexts = 1,  // count runs follow, each: the run's index in the row, length, that many units
};

// The words of a frame, in order:
//   cursor column, cursor row (the cursor is always on the grid),
//   bells rung, count of rows that follow;
//   per row: its index, its WebRowKind, count, then the runs as above.
// A cell's character is the UTF-16 code unit of its code page 437 glyph
// (every one lies in the Basic Multilingual Plane; bytes 0 and 32 are the
// space).
constexpr int kWebFrameHeader = 4;
// Room for every row drawn anew, every cell a run of its own.
constexpr size_t kWebFrameMax = kWebFrameHeader + kWebRows * (3 + 3 * kWebColumns);

struct WebFrame {
  size_t size;  // words used
  uint16_t words[kWebFrameMax];
};

// What the page's DOM is known to show.
struct WebFront {
  bool valid;  // false: nothing known, the next frame draws every row
  DeviceCell cells[kWebRows][kWebColumns];
  int cursorColumn;
  int cursorRow;
};

// Forgets what the page shows (a fresh page), so that the next frame draws
// every row.
void WebFrameInvalidate(WebFront* front);

// Sets front to what the page must show for grid (its top-left 80 x 25
// cells; cells it lacks blank in light grey on black) with its cursor
// clamped onto the grid, and frame to the words that bring the page from
// the old front to it: a row is sent when one of its cells changed or the
// cursor came into it or left it; every row when front was not valid.
void WebFramePlan(const DeviceScreen& grid, int bells, WebFront* front, WebFrame* frame);
