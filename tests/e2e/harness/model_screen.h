// What the model terminal shows, as the end-to-end checks read a screen:
// each cell's glyph in UTF-8, its colours as the ANSI numbers it was given
// (as tmux reports them), bold and blink, and the cursor, 1-based.
#pragma once

#include <string>

#include "model_terminal.h"
#include "screen_capture.h"

namespace e2e {

// The code point as UTF-8.
inline std::string Utf8Of(char32_t glyph) {
  std::string text;
  auto continuation = [](char32_t bits) { return static_cast<char>(0x80 | (bits & 0x3F)); };
  if (glyph < 0x80) {
    text += static_cast<char>(glyph);
  } else if (glyph < 0x800) {
    text += static_cast<char>(0xC0 | (glyph >> 6));
    text += continuation(glyph);
  } else if (glyph < 0x10000) {
    text += static_cast<char>(0xE0 | (glyph >> 12));
    text += continuation(glyph >> 6);
    text += continuation(glyph);
  } else {
    text += static_cast<char>(0xF0 | (glyph >> 18));
    text += continuation(glyph >> 12);
    text += continuation(glyph >> 6);
    text += continuation(glyph);
  }
  return text;
}

inline Screen ScreenOf(const ModelTerminal& model) {
  Screen screen;
  screen.width = model.Columns();
  screen.height = model.Rows();
  screen.cells.resize(static_cast<size_t>(screen.height));
  for (int row = 0; row < screen.height; ++row)
    for (int column = 0; column < screen.width; ++column) {
      const ModelCell& shown = model.Cell(column, row);
      Cell cell;
      cell.glyph = Utf8Of(shown.glyph);
      cell.fg = shown.ansiForeground;
      cell.bg = shown.ansiBackground;
      cell.bold = shown.bold;
      cell.blink = shown.blink;
      screen.cells[static_cast<size_t>(row)].push_back(cell);
    }
  screen.cursorColumn = model.CursorColumn() + 1;
  screen.cursorRow = model.CursorRow() + 1;
  screen.cursorVisible = model.CursorVisible();
  return screen;
}

}  // namespace e2e
