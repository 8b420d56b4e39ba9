// What pick6's screens hold, as checks over a captured Screen. Each check
// returns an empty string when the screen passes, else what is wrong, so a
// failing test says why and a polling test can wait on the same check.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tmux_session.h"

namespace e2e {

constexpr uint8_t kWhiteOnBlue = 0x1F;
constexpr uint8_t kWhiteOnBlack = 0x0F;

inline const std::string kProgramTitle = "Pick 6 TAVEK Random Number Generator";
inline const std::string kVersionLine = "Version 3.0 - 12/05/93";
inline const std::string kUpperPrompt = "Enter the Upper Number of your TAVEK > ";
inline const std::string kRangeIntro = "This OS/2 Software will provide Pick-6 TAVEK numbers";
inline const std::string kPickPrompt =
    "Keep this pick? Press N = Reject, Q = Quit, any other to continue.. ";
inline const std::string kFullScreenMessage =
    "         All Picks Made for This Screen.. Press any key....           ";

// The columns at which the six numbers of a pick row end.
constexpr std::array<int, 6> kNumberEnds = {16, 25, 34, 43, 52, 61};

using Pick = std::array<int, 6>;

inline std::string Padded(const std::string& text, int column, int width = 80) {
  std::string row(column - 1, ' ');
  row += text;
  row.resize(width, ' ');
  return row;
}

inline std::string RangeLine(int rangeLimit) {
  return "in the range of 1 to " + std::to_string(rangeLimit) +
         " for any TAVEK that meets this criteria.";
}

inline std::string PicksTitle(int rangeLimit) {
  return "Pick 6 1-" + std::to_string(rangeLimit) + " Tavek Picks Window";
}

// A pick row exactly as the window writes it: 14 spaces, then each number
// right-aligned in two columns with "   -   " between neighbours.
inline std::string PickRowText(const Pick& pick) {
  std::string row(14, ' ');
  for (size_t i = 0; i < pick.size(); ++i) {
    if (pick[i] < 10) row += ' ';
    row += std::to_string(pick[i]);
    if (i + 1 < pick.size()) row += "   -   ";
  }
  row.resize(80, ' ');
  return row;
}

// The six numbers of a screen row, read from their two-column fields.
inline Pick ReadPick(const Screen& screen, int row) {
  Pick pick{};
  for (size_t i = 0; i < pick.size(); ++i)
    pick[i] = std::atoi(screen.Text(row, kNumberEnds[i] - 1, 2).c_str());
  return pick;
}

// The row holds six distinct ascending numbers in 1..|upper|, laid out as
// the window writes them.
inline std::string CheckPickRow(const Screen& screen, int row, int upper) {
  Pick pick = ReadPick(screen, row);
  std::string where = "row " + std::to_string(row) + " \"" + screen.Text(row) + "\": ";
  if (screen.Text(row) != PickRowText(pick)) return where + "not a pick row";
  for (size_t i = 0; i < pick.size(); ++i) {
    if (pick[i] < 1 || pick[i] > std::abs(upper)) return where + "number out of range";
    if (i > 0 && pick[i] <= pick[i - 1]) return where + "not distinct ascending";
  }
  return "";
}

inline std::string CheckAllCells(const Screen& screen, uint8_t attribute) {
  for (int row = 1; row <= screen.height; ++row)
    for (int column = 1; column <= screen.width; ++column)
      if (!screen.At(column, row).HasAttribute(attribute))
        return "cell (" + std::to_string(column) + ", " + std::to_string(row) +
               ") has fg " + std::to_string(screen.At(column, row).fg) + " bg " +
               std::to_string(screen.At(column, row).bg);
  return "";
}

// The start screen, with `row7` and `row8` as the range entry has left them
// (the prompt and a blank row while the field is read), in white on blue.
inline std::string CheckStartScreen(const Screen& screen,
                                    const std::string& row7 = Padded(kUpperPrompt, 20),
                                    const std::string& row8 = Padded("", 1)) {
  for (int row = 1; row <= 25; ++row) {
    std::string expected = Padded("", 1);
    if (row == 2) expected = Padded(kProgramTitle, 23);
    if (row == 5) expected = Padded(kVersionLine, 29);
    if (row == 7) expected = row7;
    if (row == 8) expected = row8;
    if (screen.Text(row) != expected)
      return "row " + std::to_string(row) + " is \"" + screen.Text(row) + "\"";
  }
  return CheckAllCells(screen, kWhiteOnBlue);
}

// The start screen waiting for the upper number: prompt, cursor behind it.
inline std::string CheckUpperPrompt(const Screen& screen) {
  if (screen.cursorColumn != 59 || screen.cursorRow != 7)
    return "cursor at (" + std::to_string(screen.cursorColumn) + ", " +
           std::to_string(screen.cursorRow) + ")";
  return CheckStartScreen(screen);
}

// Number of cells that UTF-8 `text` fills (one per code point).
inline int GlyphCount(const std::string& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The range entry's two lines, waiting for the key that opens the picks;
// `echoBeforeColumn14` is what the field's echo left in the first cells of
// row 7, which the range entry's line does not cover.
inline std::string CheckRangeShown(const Screen& screen, int rangeLimit,
                                   const std::string& echoBeforeColumn14 = "") {
  std::string row7 = echoBeforeColumn14 +
                     Padded(kRangeIntro, 14).substr(GlyphCount(echoBeforeColumn14));
  return CheckStartScreen(screen, row7, Padded(RangeLine(rangeLimit), 8));
}

// Number of pick rows on screen rows 3 to 22 (they fill from the top).
inline int PickRowsShown(const Screen& screen) {
  int rows = 0;
  while (rows < 20 && !screen.RowIsBlank(3 + rows)) ++rows;
  return rows;
}

// A picks window in white on blue: the title, `rows` valid picks from row 3
// and blank rows after them, and on row 25 the prompt with the cursor
// behind it or, once twenty rows are kept, the full-screen message.
inline std::string CheckPicksWindow(const Screen& screen, int rangeLimit, int upper,
                                    int rows, bool full = false) {
  if (screen.Text(1) != Padded(PicksTitle(rangeLimit), 24))
    return "title row is \"" + screen.Text(1) + "\"";
  for (int row = 3; row < 3 + rows; ++row)
    if (std::string problem = CheckPickRow(screen, row, upper); !problem.empty())
      return problem;
  for (int row : {2, 23, 24})
    if (!screen.RowIsBlank(row)) return "row " + std::to_string(row) + " not blank";
  for (int row = 3 + rows; row <= 22; ++row)
    if (!screen.RowIsBlank(row)) return "row " + std::to_string(row) + " not blank";
  if (full) {
    if (screen.Text(25) != Padded(kFullScreenMessage, 7))
      return "row 25 is \"" + screen.Text(25) + "\"";
  } else if (screen.Text(25) != Padded(kPickPrompt, 7)) {
    return "row 25 is \"" + screen.Text(25) + "\"";
  } else if (screen.cursorColumn != 75 || screen.cursorRow != 25) {
    return "cursor not behind the prompt";
  }
  return CheckAllCells(screen, kWhiteOnBlue);
}

// The black screen of the quit: the sign-off from (6, 2) and nothing else
// of the program's, every cell white on black; the shell's next output
// (`shellText`, by default the wrapper's "[exit 0]") starts row 3 in the
// terminal's own colours.
inline std::string CheckSignedOff(const Screen& screen,
                                  const std::string& shellText = "[exit 0]") {
  int shellCells = static_cast<int>(shellText.size());
  if (screen.Text(2, 6, kProgramTitle.size()) != kProgramTitle) return "no sign-off";
  if (screen.Text(3, 1, shellCells) != shellText) return "the shell's line is not row 3";
  if (screen.At(1, 3).bg != kDefaultColour) return "colours not reset";
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      bool shells = row == 3 && column <= shellCells;
      if (!shells && !screen.At(column, row).HasAttribute(kWhiteOnBlack))
        return "cell (" + std::to_string(column) + ", " + std::to_string(row) +
               ") not white on black";
      if (row != 2 && !shells && screen.At(column, row).glyph != " ")
        return "row " + std::to_string(row) + " not blank";
    }
  return "";
}

inline std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// Drives one session; each step types and then waits for the screen that
// must follow, failing with the screen if it never comes.
class Player {
 public:
  Player(TmuxSession& tmux, int rangeLimit, int upper)
      : tmux_(tmux), rangeLimit_(rangeLimit), upper_(upper) {}

  Screen Until(const std::function<std::string(const Screen&)>& check) {
    // After a first failure the later screens cannot come: don't wait for them.
    if (::testing::Test::HasFailure()) return tmux_.Capture();
    Screen screen = tmux_.WaitFor([&](const Screen& s) { return check(s).empty(); });
    EXPECT_EQ(check(screen), "") << screen.Dump();
    return screen;
  }

  // Quits with `key` at a prompt: exit status 0, the terminal's settings as
  // before the run, the signed-off screen.
  void Quit(const std::string& key = "Q", const std::string& shellText = "[exit 0]") {
    tmux_.Type(key);
    std::optional<int> status = tmux_.WaitForExit();
    ASSERT_TRUE(status) << tmux_.Capture().Dump();
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(tmux_.ReadFile("after"), tmux_.ReadFile("before"));
    Until([&](const Screen& s) { return CheckSignedOff(s, shellText); });
  }

  // Types `keys` and waits for a picks window of `rows` rows.
  Screen Answer(const std::string& keys, int rows, bool full = false) {
    tmux_.Type(keys);
    return Until([&](const Screen& s) {
      return CheckPicksWindow(s, rangeLimit_, upper_, rows, full);
    });
  }

 private:
  TmuxSession& tmux_;
  int rangeLimit_;
  int upper_;
};

// The generator of the random source, as an independent oracle: the picks
// that a seed gives for a bound.
class PickOracle {
 public:
  explicit PickOracle(int32_t seed) : state_(static_cast<uint32_t>(seed)) {}

  Pick NextPick(int32_t upper) {
    Pick pick{};
    for (auto& place : pick) {
      int candidate;
      do candidate = 1 + Below(upper);
      while (std::find(pick.begin(), pick.end(), candidate) != pick.end());
      place = candidate;
    }
    std::sort(pick.begin(), pick.end());
    return pick;
  }

 private:
  int32_t Below(int32_t bound) {
    if (bound == 0) return 0;
    state_ = state_ * 22695477u + 1u;
    int32_t value = static_cast<int32_t>(state_ & 0x7FFFFFFFu);
    return value % bound;  // value >= 0: the remainder is value mod |bound|
  }

  uint32_t state_;
};

}  // namespace e2e
