// The dialogue's fixed texts exactly as pick6 shows them, and the rows they
// make on its 80 x 25 screen, for tests on the grid, in tmux and under the
// fuzzer alike. Pure: no test framework, no terminal. Every text is a string
// literal, so its data() is a NUL-terminated C string as well.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace screen_texts {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// The attribute of every cell of the dialogue's screens, and of the black
// screen the quit leaves.
inline constexpr uint8_t kWhiteOnBlue = 0x1F;
inline constexpr uint8_t kWhiteOnBlack = 0x0F;

// Start screen: the title from (23, 2), the version from (29, 5), the
// prompt from (20, 7).
inline constexpr std::string_view kProgramTitle = "Pick 6 TAVEK Random Number Generator";
inline constexpr std::string_view kVersionLine = "Version 3.0 - 12/05/93";
inline constexpr std::string_view kUpperPrompt = "Enter the Upper Number of your TAVEK > ";

// Range entry: this line from (14, 7), the range line from (8, 8). The
// formats here and below take the range limit for their %d, as the
// dialogue's printf calls do.
inline constexpr std::string_view kRangeIntro = "This OS/2 Software will provide Pick-6 TAVEK numbers";
inline constexpr std::string_view kRangeLineFormat = "in the range of 1 to %d for any TAVEK that meets this criteria.";

// Picks window: the title from (24, 1); on row 25 from column 7 the keep
// prompt, or once twenty rows are kept the full-screen message (70
// characters, its spaces included).
inline constexpr std::string_view kPicksTitleFormat = "Pick 6 1-%d Tavek Picks Window";
inline constexpr std::string_view kKeepPrompt = "Keep this pick? Press N = Reject, Q = Quit, any other to continue.. ";
inline constexpr std::string_view kFullScreenMessage =
    "         All Picks Made for This Screen.. Press any key....           ";

// The quit's black screen: this line alone, from (6, 2).
inline constexpr std::string_view kSignOff = "Pick 6 TAVEK Random Number Generator - good luck!";

// A row of kScreenColumns cells holding `text` from the 1-based `column`
// on, blank elsewhere; text past the last column is cut.
inline std::string RowWith(int column, std::string_view text) {
  std::string row(static_cast<size_t>(column - 1), ' ');
  row += text;
  row.resize(kScreenColumns, ' ');
  return row;
}

inline std::string BlankRow() { return std::string(kScreenColumns, ' '); }

// `format` with `number` in place of its one %d, as printf would write it.
inline std::string FormatText(std::string_view format, int number) {
  size_t at = format.find("%d");
  return std::string(format.substr(0, at)) + std::to_string(number) + std::string(format.substr(at + 2));
}

// "in the range of 1 to <rangeLimit> for any TAVEK that meets this criteria."
inline std::string RangeLine(int rangeLimit) { return FormatText(kRangeLineFormat, rangeLimit); }

// "Pick 6 1-<rangeLimit> Tavek Picks Window"
inline std::string PicksTitle(int rangeLimit) { return FormatText(kPicksTitleFormat, rangeLimit); }

// The six numbers of one pick row, left to right.
using Pick = std::array<int, 6>;

// The 1-based columns at which the six numbers of a pick row end.
inline constexpr std::array<int, 6> kPickNumberEnds = {16, 25, 34, 43, 52, 61};

// A whole pick row as the window writes it: 14 spaces, then each number
// right-aligned in two columns with "   -   " between neighbours, then
// blanks to the row's end.
inline std::string PickRowText(const Pick& pick) {
  std::string row(14, ' ');
  for (size_t i = 0; i < pick.size(); ++i) {
    if (pick[i] < 10) row += ' ';
    row += std::to_string(pick[i]);
    if (i + 1 < pick.size()) row += "   -   ";
  }
  row.resize(kScreenColumns, ' ');
  return row;
}

}  // namespace screen_texts
