// The pictures of the screens in docs/: the real binary on a pty of 80 x 25
// under a frozen clock, so that its picks are always the same, everything
// it writes played on the model terminal of xterm-256color, and the cells
// at two moments written as SVG in the PC's text-mode palette:
//   start-screen.svg   the start screen with 49 typed as the upper number;
//   picks-window.svg   the picks window of 1 to 49, six rows kept and the
//                      seventh asking.
//
//   screen_picture PICK6 FAKETIME write DIR   writes both into DIR
//   screen_picture PICK6 FAKETIME check DIR   exits 1 unless DIR's are
//                                             what the session makes
//
// Each moment is waited for by its whole screen, colours and cursor, so
// the pictures depend on nothing but the dialogue and the frozen second.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "model_screen.h"
#include "model_session.h"
#include "model_terminal.h"
#include "pick6_screens.h"
#include "screen_texts.h"
#include "subprocess.h"

namespace {

using namespace screen_texts;

// The second whose seed draws the pictures' rows, in UTC.
constexpr const char* kFrozenSecond = "2026-03-04 20:15:07";
constexpr const char* kEntry = "xterm-256color";

// A cell's size in the picture, in pixels, and the text's.
constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
constexpr int kFontSize = 16;
constexpr int kBaseline = 15;

// The text mode's sixteen colours.
constexpr const char* kPalette[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                      "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                      "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// The terminal's own colours, shown as the text mode's light grey on black.
const char* Foreground(const ModelCell& cell) {
  if (cell.foreground < 0) return kPalette[7];
  return kPalette[(cell.foreground & 15) | (cell.bold ? 8 : 0)];
}
const char* Background(const ModelCell& cell) { return kPalette[cell.background < 0 ? 0 : cell.background & 15]; }

std::string Escaped(char32_t glyph) {
  switch (glyph) {
    case U'&': return "&amp;";
    case U'<': return "&lt;";
    case U'>': return "&gt;";
    default: return e2e::Utf8Of(glyph);
  }
}

// The model's cells as SVG: each row's runs of one background as a
// rectangle, its words of one foreground as text stretched to their cells,
// and the cursor, where shown, as the text mode's underline.
std::string Svg(const ModelTerminal& model, const std::string& title) {
  int width = model.Columns() * kCellWidth;
  int height = model.Rows() * kCellHeight;
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << ' ' << height << "\" font-family=\"DejaVu Sans Mono, monospace\" font-size=\""
      << kFontSize << "\">\n<title>" << title << "</title>\n";
  for (int row = 0; row < model.Rows(); ++row) {
    int y = row * kCellHeight;
    for (int start = 0; start < model.Columns();) {
      int end = start + 1;
      while (end < model.Columns() &&
             std::string(Background(model.Cell(end, row))) == Background(model.Cell(start, row)))
        ++end;
      svg << "<rect x=\"" << start * kCellWidth << "\" y=\"" << y << "\" width=\"" << (end - start) * kCellWidth
          << "\" height=\"" << kCellHeight << "\" fill=\"" << Background(model.Cell(start, row)) << "\"/>\n";
      start = end;
    }
    for (int start = 0; start < model.Columns();) {
      if (model.Cell(start, row).glyph == U' ') {
        ++start;
        continue;
      }
      std::string text;
      int end = start;
      while (end < model.Columns() && model.Cell(end, row).glyph != U' ' &&
             std::string(Foreground(model.Cell(end, row))) == Foreground(model.Cell(start, row)))
        text += Escaped(model.Cell(end++, row).glyph);
      svg << "<text x=\"" << start * kCellWidth << "\" y=\"" << y + kBaseline << "\" textLength=\""
          << (end - start) * kCellWidth << "\" lengthAdjust=\"spacingAndGlyphs\" fill=\""
          << Foreground(model.Cell(start, row)) << "\">" << text << "</text>\n";
      start = end;
    }
  }
  if (model.CursorVisible()) {
    const ModelCell& under = model.Cell(model.CursorColumn(), model.CursorRow());
    svg << "<rect x=\"" << model.CursorColumn() * kCellWidth << "\" y=\""
        << model.CursorRow() * kCellHeight + kCellHeight - 3 << "\" width=\"" << kCellWidth << "\" height=\"2\" fill=\""
        << Foreground(under) << "\"/>\n";
  }
  svg << "</svg>\n";
  return svg.str();
}

struct Picture {
  std::string name;
  std::string svg;
};

// The session, and the pictures taken in it; nullopt after saying on
// standard error what went wrong.
std::optional<std::vector<Picture>> Session(const std::string& pick6, const std::string& faketime) {
  std::optional<ModelEntry> entry = ModelEntryFromDatabase(kEntry);
  if (!entry) {
    std::fprintf(stderr, "screen_picture: the terminfo database lacks %s\n", kEntry);
    return std::nullopt;
  }
  // What would change the picture, left out of the environment the
  // session inherits.
  for (const char* name : {"NO_COLOR", "COLORTERM", "TERMINFO", "TERMINFO_DIRS"}) unsetenv(name);
  e2e::ModelSession session(
      *entry, {std::string("TERM=") + kEntry, "LANG=C.UTF-8", "TZ=UTC0", "FAKETIME_DONT_FAKE_MONOTONIC=1"},
      {faketime, "-f", kFrozenSecond, pick6});
  if (!session.Started()) {
    std::fprintf(stderr, "screen_picture: cannot start %s on a pty\n", pick6.c_str());
    return std::nullopt;
  }
  const ModelTerminal& model = session.Model();
  // Types keys, then waits for the screen that check passes with the cursor
  // shown; false after saying what the screen was.
  auto type = [&](const std::string& keys, const std::function<std::string(const e2e::Screen&)>& check) {
    std::string problem = session.Step(
        keys, [&](const e2e::Screen& screen) { return screen.cursorVisible ? check(screen) : "cursor hidden"; });
    if (problem.empty()) return true;
    std::fprintf(stderr, "screen_picture: after \"%s\": %s", keys.c_str(), problem.c_str());
    return false;
  };
  std::vector<Picture> pictures;
  if (!type("", e2e::CheckUpperPrompt)) return std::nullopt;
  if (!type("49", [](const e2e::Screen& s) {
        if (s.cursorColumn != 61 || s.cursorRow != 7) return std::string("cursor not behind 49");
        return e2e::CheckStartScreen(s, RowWith(20, std::string(kUpperPrompt) + "49"));
      }))
    return std::nullopt;
  pictures.push_back({"start-screen.svg", Svg(model, "pick6: the start screen, 49 typed as the upper number")});
  if (!type("\r", [](const e2e::Screen& s) { return e2e::CheckRangeShown(s, 49); })) return std::nullopt;
  for (int rows = 1; rows <= 7; ++rows)
    if (!type(rows == 1 ? " " : "k", [rows](const e2e::Screen& s) { return e2e::CheckPicksWindow(s, 49, 49, rows); }))
      return std::nullopt;
  pictures.push_back({"picks-window.svg", Svg(model, "pick6: the picks window, six rows kept and the seventh asking")});
  session.Type("q");
  session.Exit();
  return pictures;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc == 5 ? argv[3] : "";
  if (mode != "write" && mode != "check") {
    std::fprintf(stderr, "usage: screen_picture PICK6 FAKETIME write|check DIR\n");
    return 2;
  }
  std::optional<std::vector<Picture>> pictures = Session(argv[1], argv[2]);
  if (!pictures) return 1;
  int status = 0;
  for (const Picture& picture : *pictures) {
    std::string path = std::string(argv[4]) + "/" + picture.name;
    if (mode == "write") {
      std::ofstream(path, std::ios::binary) << picture.svg;
    } else if (e2e::Slurp(path) != picture.svg) {
      std::fprintf(stderr,
                   "screen_picture: %s is not what the session shows; remake it: cmake --build --preset test --target "
                   "pictures\n",
                   path.c_str());
      status = 1;
    }
  }
  return status;
}
