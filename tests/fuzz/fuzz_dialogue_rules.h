// Where the dialogue's fuzz target looks, and where it does not: here
// rather than in the target, so that each rule has a unit test of its own
// (fuzz_rules_test).
#pragma once

#include <string_view>

#include "device.h"

namespace fuzz_dialogue {

// Whether the row of screen shows text from column on. A plain loop rather
// than strings: the target asks at every key.
inline bool Shows(const DeviceScreen& screen, int row, int column, std::string_view text) {
  for (char c : text) {
    if (column >= screen.columns || screen.cells[row][column].character != static_cast<uint8_t>(c)) return false;
    ++column;
  }
  return true;
}

// Whether the picks window shows, so that its checks apply: the start of
// its title, "Pick 6 1-", on the top row from the 24th column. Nothing else
// the dialogue draws there begins so (the start screen's program title
// stands on the second row), and a screen that does not show it is left
// to the checks of every screen.
inline bool PicksWindowShows(const DeviceScreen& screen) { return Shows(screen, 0, 23, "Pick 6 1-"); }

// Whether a cell of the grid's rows lies off the 80 x 25 grid, where
// nothing may be written: the columns from the 81st. The memory below the
// grid's rows is none of the grid's, and AddressSanitizer reports a write
// there.
inline bool OffGrid(int column) { return column >= 80; }

}  // namespace fuzz_dialogue
