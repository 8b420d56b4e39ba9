// A pane's picture as cells with their colours, parsed from tmux's capture.
// Pure: no tmux, no processes, so it can be tested on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

// Colour of a cell as tmux reports it: a palette index 0-255, kDefaultColour
// for the terminal's default, or kRgbColour | 0xRRGGBB for a direct colour.
constexpr int kDefaultColour = -1;
constexpr int kRgbColour = 1 << 24;

// Palette index that a text-mode colour 0-15 is drawn in (text-mode 1 is
// blue, ANSI 1 is red; 8-15 are the bright halves).
int AnsiColour(int textModeColour);

struct Cell {
  std::string glyph = " ";  // the cell's character, UTF-8
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  bool bold = false;
  bool blink = false;
  bool reverse = false;

  // True when the cell shows the text-mode attribute (foreground bits 0-3,
  // background bits 4-6, blink bit 7), not reversed.
  bool HasAttribute(uint8_t attribute) const;
  bool operator==(const Cell& other) const = default;
};

// One capture of the pane. Columns and rows are 1-based, as the program's
// own window coordinates are.
struct Screen {
  int width = 0;
  int height = 0;
  std::vector<std::vector<Cell>> cells;  // [row - 1][column - 1]
  int cursorColumn = 0;
  int cursorRow = 0;
  bool cursorVisible = false;

  // Throws std::out_of_range outside the screen.
  const Cell& At(int column, int row) const;
  // The glyphs of `length` cells from (column, row), cut at the row's end;
  // the rest of the row by default.
  std::string Text(int row, int column = 1, int length = -1) const;
  bool RowIsBlank(int row) const;
  // (column, row) where the ASCII `text` starts, searching row by row and
  // counting cells, not bytes, so wide glyphs before it do not shift it.
  std::optional<std::pair<int, int>> Find(std::string_view text) const;
  // Same cells and the same cursor.
  bool operator==(const Screen& other) const;
  // The screen as text with a frame, for failure messages.
  std::string Dump() const;
};

// Turns the output of `capture-pane -p -e -N` into a width x height screen.
// tmux emits an SGR sequence only where the colours change, carrying them
// across line ends; cells it leaves out at the end of a line were never
// written and are default-coloured spaces. What lies beyond the screen is
// dropped. The cursor is left at its defaults.
Screen ParseCapture(const std::string& capture, int width, int height);

}  // namespace e2e
