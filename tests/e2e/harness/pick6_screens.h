// What pick6's screens hold, as checks over a captured Screen. Each check
// returns an empty string when the screen passes, else what is wrong, so a
// failing test says why and a polling test can wait on the same check.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "screen_capture.h"
#include "screen_texts.h"

namespace e2e {

// The screen texts are the checks' vocabulary.
using namespace screen_texts;

// The part of `screen` that the program's 80 x 25 picture covers, for a
// terminal larger than that.
inline Screen PicturePart(const Screen& screen) {
  Screen part = screen;
  part.width = 80;
  part.height = 25;
  part.cells.resize(25);
  for (auto& row : part.cells) row.resize(80);
  return part;
}

// Every cell the 80 x 25 picture does not cover is blank in the terminal's
// default colours: nothing of an earlier picture is left there, at any size.
inline std::string CheckOutsideBlank(const Screen& screen) {
  for (int row = 1; row <= screen.height; ++row)
    for (int column = row <= 25 ? 81 : 1; column <= screen.width; ++column) {
      const Cell& cell = screen.At(column, row);
      if (cell.glyph != " " || cell.fg != kDefaultColour || cell.bg != kDefaultColour)
        return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") outside the picture is drawn";
    }
  return "";
}

// The six numbers of a screen row, read from their two-column fields.
inline Pick ReadPick(const Screen& screen, int row) {
  Pick pick{};
  for (size_t i = 0; i < pick.size(); ++i) pick[i] = std::atoi(screen.Text(row, kPickNumberEnds[i] - 1, 2).c_str());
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

// Whether the cell looks as the text-mode attribute draws it. A blank shows
// its background alone: its foreground and blink are not seen, and where
// it was erased in its colour the terminal keeps no foreground for it.
inline bool LooksLike(const Cell& cell, uint8_t attribute) {
  if (cell.glyph != " ") return cell.HasAttribute(attribute);
  return cell.bg == AnsiColour((attribute >> 4) & 0x07) && !cell.reverse;
}

// Every cell looks as `attribute` draws it; else names the first that does not.
inline std::string CheckAllCells(const Screen& screen, uint8_t attribute) {
  for (int row = 1; row <= screen.height; ++row)
    for (int column = 1; column <= screen.width; ++column)
      if (!LooksLike(screen.At(column, row), attribute))
        return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") has fg " +
               std::to_string(screen.At(column, row).fg) + " bg " + std::to_string(screen.At(column, row).bg);
  return "";
}

// Nothing on the screen but `text` from the top-left corner, all in the
// terminal's default colours.
inline std::string CheckOnlyAtTopLeft(const Screen& screen, const std::string& text) {
  if (screen.Text(1, 1, static_cast<int>(text.size())) != text) return "row 1 is \"" + screen.Text(1) + "\"";
  for (int row = 1; row <= screen.height; ++row)
    for (int column = 1; column <= screen.width; ++column) {
      const Cell& cell = screen.At(column, row);
      bool inText = row == 1 && column <= static_cast<int>(text.size());
      if ((!inText && cell.glyph != " ") || cell.fg != kDefaultColour || cell.bg != kDefaultColour)
        return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") was drawn";
    }
  return "";
}

// The start screen, with `row7` and `row8` as the range entry has left them
// (the prompt and a blank row while the field is read), in white on blue.
inline std::string CheckStartScreen(const Screen& screen, const std::string& row7 = RowWith(20, kUpperPrompt),
                                    const std::string& row8 = BlankRow()) {
  for (int row = 1; row <= 25; ++row) {
    std::string expected = BlankRow();
    if (row == 2) expected = RowWith(23, kProgramTitle);
    if (row == 5) expected = RowWith(29, kVersionLine);
    if (row == 7) expected = row7;
    if (row == 8) expected = row8;
    if (screen.Text(row) != expected) return "row " + std::to_string(row) + " is \"" + screen.Text(row) + "\"";
  }
  return CheckAllCells(screen, kWhiteOnBlue);
}

// The start screen waiting for the upper number: prompt, cursor behind it.
inline std::string CheckUpperPrompt(const Screen& screen) {
  if (screen.cursorColumn != 59 || screen.cursorRow != 7)
    return "cursor at (" + std::to_string(screen.cursorColumn) + ", " + std::to_string(screen.cursorRow) + ")";
  return CheckStartScreen(screen);
}

// Number of cells that UTF-8 `text` fills (one per code point).
inline int GlyphCount(const std::string& text) {
  return static_cast<int>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The range entry's two lines, waiting for the key that opens the picks;
// `echoBeforeColumn14` is what the field's echo left in the first cells of
// row 7, which the range entry's line does not cover.
inline std::string CheckRangeShown(const Screen& screen, int rangeLimit, const std::string& echoBeforeColumn14 = "") {
  std::string row7 = echoBeforeColumn14 + RowWith(14, kRangeIntro).substr(GlyphCount(echoBeforeColumn14));
  return CheckStartScreen(screen, row7, RowWith(8, RangeLine(rangeLimit)));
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
inline std::string CheckPicksWindow(const Screen& screen, int rangeLimit, int upper, int rows, bool full = false) {
  if (screen.Text(1) != RowWith(24, PicksTitle(rangeLimit))) return "title row is \"" + screen.Text(1) + "\"";
  for (int row = 3; row < 3 + rows; ++row)
    if (std::string problem = CheckPickRow(screen, row, upper); !problem.empty()) return problem;
  for (int row : {2, 23, 24})
    if (!screen.RowIsBlank(row)) return "row " + std::to_string(row) + " not blank";
  for (int row = 3 + rows; row <= 22; ++row)
    if (!screen.RowIsBlank(row)) return "row " + std::to_string(row) + " not blank";
  if (full) {
    if (screen.Text(25) != RowWith(7, kFullScreenMessage)) return "row 25 is \"" + screen.Text(25) + "\"";
  } else if (screen.Text(25) != RowWith(7, kKeepPrompt)) {
    return "row 25 is \"" + screen.Text(25) + "\"";
  } else if (screen.cursorColumn != 75 || screen.cursorRow != 25) {
    return "cursor not behind the prompt";
  }
  return CheckAllCells(screen, kWhiteOnBlue);
}

// The black screen of the quit: the sign-off from (6, signOffRow), row 2
// as the dialogue draws it, and nothing else of the program's, every cell
// white on black; the shell's next output (`shellText`, by default the
// wrapper's "[exit 0]") starts the row below, in the terminal's own colours
// unless shellInDefaultColours is false. A sign-off on another row is one
// carried into a user's screen of its own (the Windows console's buffer),
// which may show its black as the terminal's own background.
inline std::string CheckSignedOff(const Screen& screen, const std::string& shellText = "[exit 0]",
                                  bool shellInDefaultColours = true, int signOffRow = 2) {
  int shellCells = static_cast<int>(shellText.size());
  int shellRow = signOffRow + 1;
  if (screen.Text(signOffRow, 6, kProgramTitle.size()) != kProgramTitle) return "no sign-off";
  if (screen.Text(shellRow, 1, shellCells) != shellText)
    return "the shell's line is not row " + std::to_string(shellRow);
  if (shellInDefaultColours && screen.At(1, shellRow).bg != kDefaultColour) return "colours not reset";
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      bool shells = row == shellRow && column <= shellCells;
      const Cell& cell = screen.At(column, row);
      bool usersBlack = signOffRow != 2 && cell.bg == kDefaultColour &&
                        (cell.glyph == " " || cell.fg == AnsiColour(kWhiteOnBlack & 0x0F));
      if (!shells && !usersBlack && !LooksLike(cell, kWhiteOnBlack))
        return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") not white on black";
      if (row != signOffRow && !shells && cell.glyph != " ") return "row " + std::to_string(row) + " not blank";
    }
  return "";
}

}  // namespace e2e
