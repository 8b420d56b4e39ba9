/*
 * Turns captured terminal text into a grid of coloured cells and answers questions about that
 * grid. ParseCapture walks the bytes once: escape sequences change a running pen, newlines move to
 * the next row, and each glyph is stored with the pen's current state. Screen's methods then read
 * the finished grid through 1-based coordinates, while the grid itself is indexed from 0.
 */
#include "screen_capture.h"

#include <algorithm>
#include <sstream>

namespace e2e {
namespace {

struct Pen {
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// Reads an extended colour (5;n or 2;r;g;b) starting at params[i + 1];
// advances i past it.
int ExtendedColour(const std::vector<int>& params, size_t& i) {
  // On return i rests on the last value used, because the caller's loop steps past it: for
  // 38;5;200 with i at 0, i becomes 2 and the colour is 200.
  if (i + 2 < params.size() && params[i + 1] == 5) {
    i += 2;
    return params[i];
  }
  if (i + 4 < params.size() && params[i + 1] == 2) {
    int rgb = (params[i + 2] << 16) | (params[i + 3] << 8) | params[i + 4];
    i += 4;
    return kRgbColour | rgb;
  }
  // A cut-off or unknown form ends the caller's loop, so its leftover values are not read as
  // attributes.
  i = params.size();
  return kDefaultColour;
}

// Taken by value because a bare ESC[m has no parameters and gets the 0 that makes it a reset.
// Codes apply in order, so 0;34 resets first and then sets blue.
void ApplySgr(Pen& pen, std::vector<int> params) {
  if (params.empty()) params.push_back(0);
  for (size_t i = 0; i < params.size(); ++i) {
    int p = params[i];
    if (p == 0)
      pen = Pen{};
    else if (p == 1)
      pen.bold = true;
    else if (p == 5 || p == 6)
      pen.blink = true;
    else if (p == 7)
      pen.reverse = true;
    else if (p == 22)
      pen.bold = false;
    else if (p == 25)
      pen.blink = false;
    else if (p == 27)
      pen.reverse = false;
    else if (p >= 30 && p <= 37)
      pen.fg = p - 30;
    else if (p == 38)
      pen.fg = ExtendedColour(params, i);
    else if (p == 39)
      pen.fg = kDefaultColour;
    else if (p >= 40 && p <= 47)
      pen.bg = p - 40;
    else if (p == 48)
      pen.bg = ExtendedColour(params, i);
    else if (p == 49)
      pen.bg = kDefaultColour;
    else if (p >= 90 && p <= 97)
      pen.fg = p - 90 + 8;
    else if (p >= 100 && p <= 107)
      pen.bg = p - 100 + 8;
    // Other attributes (underline, italic, ...) do not occur in our screens.
  }
}

// Parses an escape sequence at text[pos] (text[pos] is ESC); applies SGR to
// the pen and returns the position after the sequence.
size_t ParseEscape(const std::string& text, size_t pos, Pen& pen) {
  if (pos + 1 >= text.size() || text[pos + 1] != '[') return pos + 2;
  std::vector<int> params;
  int value = 0;
  bool any = false;
  size_t i = pos + 2;
  for (; i < text.size(); ++i) {
    unsigned char c = text[i];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';' || c == ':') {
      params.push_back(value);
      value = 0;
      any = false;
    } else {
      // An empty list stays empty, but a trailing separator yields a final 0: "1;" becomes 1, 0.
      if (any || !params.empty()) params.push_back(value);
      if (c == 'm') ApplySgr(pen, params);
      return i + 1;
    }
  }
  return i;
}

// A byte that cannot lead a sequence counts as one, so the parser always moves forward.
size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

int AnsiColour(int textModeColour) {
  // Text mode has blue in bit 0 and red in bit 2, ANSI the reverse. The brightness bit is added
  // back unchanged: 1 becomes 4, 9 becomes 12.
  static constexpr int kAnsiOfTextMode[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsiOfTextMode[textModeColour & 7] + (textModeColour & 8);
}

// 0x9F needs foreground 15, background 4 and blink. The background has only three bits because bit
// 7 is blink; bold is not compared.
bool Cell::HasAttribute(uint8_t attribute) const {
  return fg == AnsiColour(attribute & 0x0F) && bg == AnsiColour((attribute >> 4) & 0x07) &&
         blink == ((attribute & 0x80) != 0) && !reverse;
}

// Index 0 wraps to a huge unsigned value, so at() throws for it too.
const Cell& Screen::At(int column, int row) const { return cells.at(row - 1).at(column - 1); }

std::string Screen::Text(int row, int column, int length) const {
  if (length < 0) length = width - column + 1;
  std::string text;
  for (int c = column; c < column + length && c <= width; ++c) text += At(c, row).glyph;
  return text;
}

std::optional<std::pair<int, int>> Screen::Find(std::string_view text) const {
  int length = static_cast<int>(text.size());
  for (int row = 1; row <= height; ++row)
    for (int column = 1; column + length - 1 <= width; ++column)
      if (Text(row, column, length) == text) return std::pair(column, row);
  return std::nullopt;
}

bool Screen::RowIsBlank(int row) const { return Text(row).find_first_not_of(' ') == std::string::npos; }

// The sizes need no check of their own, since grids of different shape already compare unequal.
bool Screen::operator==(const Screen& other) const {
  return cells == other.cells && cursorColumn == other.cursorColumn && cursorRow == other.cursorRow &&
         cursorVisible == other.cursorVisible;
}

std::string Screen::Dump() const {
  std::ostringstream out;
  out << "cursor (" << cursorColumn << ", " << cursorRow << ")" << (cursorVisible ? "" : " hidden") << "\n";
  for (int row = 1; row <= height; ++row) {
    const Cell& first = At(1, row);
    out << (row < 10 ? " " : "") << row << "|" << Text(row) << "| fg " << first.fg << " bg " << first.bg << "\n";
  }
  return out.str();
}

Screen ParseCapture(const std::string& capture, int width, int height) {
  Screen screen;
  screen.width = width;
  screen.height = height;
  screen.cells.assign(height, std::vector<Cell>(width));
  // Declared outside the loop so that colours last across line ends.
  Pen pen;
  int row = 0, column = 0;
  for (size_t pos = 0; pos < capture.size();) {
    unsigned char c = capture[pos];
    if (c == 0x1B) {
      pos = ParseEscape(capture, pos, pen);
    } else if (c == '\n') {
      ++row;
      column = 0;
      ++pos;
    } else {
      // The cap keeps a glyph cut off by the end of the capture within the string.
      size_t length = std::min(Utf8Length(c), capture.size() - pos);
      // Glyphs outside the screen are still stepped over, so later rows and pen changes stay in
      // place.
      if (row < height && column < width) {
        Cell& cell = screen.cells[row][column];
        cell.glyph = capture.substr(pos, length);
        cell.fg = pen.fg;
        cell.bg = pen.bg;
        cell.bold = pen.bold;
        cell.blink = pen.blink;
        cell.reverse = pen.reverse;
      }
      ++column;
      pos += length;
    }
  }
  return screen;
}

}  // namespace e2e
