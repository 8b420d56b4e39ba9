// A model terminal for the renderer's tests and fuzzing: it plays the ANSI
// sequences the renderer may send, erases and wraps as a description says,
// and records as a fault anything else, so that a frame is checked for what
// it makes a terminal show rather than for how it is spelt.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "description.h"

// A terminal that understands what the renderer may send and flags the rest.
// It erases as its description says (in the current background with bce,
// else in the default colours), and wraps as it says while autowrap is on.
struct ModelTerminal {
  int columns = 0, rows = 0;
  int column = 0, row = 0;
  int fg = -1, bg = -1, blink = 0;  // -1: the terminal's default colour
  bool autowrap = true;
  bool erasesInColour = false;
  bool wrapDeferred = true;
  bool wrapPending = false;  // in the last column, the next character wraps first
  bool cursorVisible = true;
  int drawnWhileVisible = 0;  // characters written with the cursor showing
  int bells = 0;
  std::vector<std::string> faults;
  std::vector<uint32_t> glyphs;
  std::vector<int> attributes;  // -1: the default colours

  // A blank terminal of c x r cells that behaves as d says.
  void Reset(int c, int r, const TerminalDescription& d) {
    *this = ModelTerminal{};
    columns = c;
    rows = r;
    erasesInColour = d.erasesInColour;
    wrapDeferred = d.wrapDeferred;
    glyphs.assign(static_cast<size_t>(c * r), 0);
    attributes.assign(static_cast<size_t>(c * r), -1);
  }
  // Leaves a stale picture: every cell a '#' in red on green.
  void FillWithJunk() {
    std::fill(glyphs.begin(), glyphs.end(), '#');
    std::fill(attributes.begin(), attributes.end(), 0x24);
  }
  size_t At(int c, int r) const { return static_cast<size_t>(r * columns + c); }
  void Fault(const std::string& what) { faults.push_back(what); }
  void MoveTo(int c, int r) {
    if (c < 0 || c >= columns || r < 0 || r >= rows) Fault("cursor off the terminal");
    column = std::clamp(c, 0, columns - 1);
    row = std::clamp(r, 0, rows - 1);
    wrapPending = false;
  }
  // A relative move from a pending wrap lands differently on different
  // terminals.
  void MoveBy(int c, int r) {
    if (wrapPending) Fault("relative move with a wrap pending");
    MoveTo(column + c, row + r);
  }
  void NextLine() {
    column = 0;
    if (row == rows - 1)
      Fault("scrolled");
    else
      ++row;
  }
  int Pen() const { return fg < 0 || bg < 0 ? -1 : (blink << 7) | (bg << 4) | fg; }
  void Erase(int c, int r, int count) {
    for (int i = 0; i < count && c + i < columns; ++i) {
      glyphs[At(c + i, r)] = ' ';
      attributes[At(c + i, r)] = erasesInColour ? Pen() : -1;
    }
  }
  void Put(uint32_t glyph) {
    if (wrapPending) {
      wrapPending = false;
      NextLine();
    }
    glyphs[At(column, row)] = glyph;
    attributes[At(column, row)] = Pen();
    if (cursorVisible) ++drawnWhileVisible;
    if (column < columns - 1)
      ++column;
    else if (autowrap && wrapDeferred)
      wrapPending = true;
    else if (autowrap)
      NextLine();
  }
  void Sgr(const std::vector<int>& codes) {
    static constexpr int kFromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int code : codes) {
      if (code == 0)
        fg = bg = -1, blink = 0;
      else if (code == 5)
        blink = 1;
      else if (code == 25)
        blink = 0;
      else if (code >= 30 && code <= 37)
        fg = kFromAnsi[code - 30];
      else if (code >= 90 && code <= 97)
        fg = 8 + kFromAnsi[code - 90];
      else if (code >= 40 && code <= 47)
        bg = kFromAnsi[code - 40];
      else
        Fault("SGR " + std::to_string(code));
    }
  }
  void Csi(const std::string& params, char final) {
    std::vector<int> numbers{0};
    for (char c : params) {
      if (c == ';')
        numbers.push_back(0);
      else if (c >= '0' && c <= '9')
        numbers.back() = numbers.back() * 10 + (c - '0');
    }
    int n = std::max(numbers[0], 1);
    if (params == "?7" && (final == 'l' || final == 'h'))
      autowrap = final == 'h';
    else if (params == "?25" && (final == 'l' || final == 'h'))
      cursorVisible = final == 'h';
    else if (params == "?12" && final == 'l') {
    }  // a steady cursor: nothing the model shows
    else if (!params.empty() && params[0] == '?')
      Fault("private mode " + params);
    else if (final == 'H')
      MoveTo((numbers.size() > 1 ? std::max(numbers[1], 1) : 1) - 1, n - 1);
    else if (final == 'A')
      MoveBy(0, -n);
    else if (final == 'B')
      MoveBy(0, n);
    else if (final == 'C')
      MoveBy(n, 0);
    else if (final == 'D')
      MoveBy(-n, 0);
    else if (final == 'm')
      Sgr(numbers);
    else if (final == 'K' && numbers[0] == 0)
      Erase(column, row, columns - column);
    else if (final == 'X')
      Erase(column, row, n);
    else if (final == 'J' && (numbers[0] == 0 || numbers[0] == 2)) {
      int from = numbers[0] == 0 ? static_cast<int>(At(column, row)) : 0;
      for (int at = from; at < columns * rows; ++at) Erase(at % columns, at / columns, 1);
    } else
      Fault(std::string("CSI ") + params + final);
  }
  void Play(const char* bytes, size_t size, bool utf8) {
    for (size_t i = 0; i < size; ++i) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B && i + 1 < size && bytes[i + 1] == '[') {
        size_t j = i + 2;
        while (j < size && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        Csi(std::string(bytes + i + 2, j - i - 2), j < size ? bytes[j] : '?');
        i = j;
      } else if (b == 0x1B && i + 1 < size && bytes[i + 1] == 'M') {
        MoveBy(0, -1), ++i;
      } else if (b == '\r') {
        column = 0;
        wrapPending = false;
      } else if (b == '\n') {
        MoveBy(0, 1);
      } else if (b == '\b') {
        MoveBy(-1, 0);
      } else if (b == '\a') {
        ++bells;
      } else if (b < 0x20 || b == 0x7F) {
        Fault("control byte " + std::to_string(b));
      } else if (b < 0x80 || !utf8) {
        Put(b);
      } else {
        int extra = b >= 0xE0 ? 2 : 1;
        uint32_t code = b & (extra == 2 ? 0x0F : 0x1F);
        for (int k = 0; k < extra && i + 1 < size; ++k) code = (code << 6) | (bytes[++i] & 0x3F);
        Put(code);
      }
    }
  }
};
