// Between the renderer and the model terminal, for the renderer's tests and
// its fuzz target: the description the renderer is given for a model
// entry, the model entry of the built-in dialect, and the judgement of
// whether the model shows the grid. What the model should show is read
// from the entry itself, not from the description made of it.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "description.h"
#include "device.h"
#include "glyphs.h"
#include "model_terminal.h"

namespace model_render {

// The entry DescriptionOf reads, for the duration of the call.
inline const ModelEntry*& ReadEntry() {
  static const ModelEntry* entry = nullptr;
  return entry;
}

inline int EntryFlag(const char* name) {
  const ModelEntry& e = *ReadEntry();
  std::string flag = name;
  return (flag == "am" && e.autowrap) || (flag == "xenl" && e.wrapDeferred) || (flag == "bce" && e.erasesInColour) ||
         (flag == "RGB" && e.rgb) || (flag == "Tc" && e.tc);
}

inline int EntryNumber(const char* name) {
  return std::strcmp(name, "colors") == 0 && ReadEntry()->colors > 0 ? ReadEntry()->colors : -1;
}

inline const char* EntryString(const char* name) {
  auto found = ReadEntry()->strings.find(name);
  return found == ReadEntry()->strings.end() ? nullptr : found->second.c_str();
}

// The description the terminal layer would make of entry.
inline TerminalDescription DescriptionOf(const ModelEntry& entry) {
  ReadEntry() = &entry;
  const char* colourTerm = entry.colourTerm.empty() ? nullptr : entry.colourTerm.c_str();
  TerminalDescription description = DescFromEntry(DescEntry{EntryFlag, EntryNumber, EntryString, colourTerm});
  ReadEntry() = nullptr;
  return description;
}

// The built-in dialect as an entry: the strings it is made of.
inline ModelEntry BuiltInEntry() {
  const TerminalDescription& d = DescBuiltIn();
  ModelEntry entry;
  for (int cap = 0; cap < kDescCapabilities; ++cap)
    if (d.formats[cap].size > 0)
      entry.strings[DescCapabilityName(static_cast<DescCapability>(cap))] = DescFormatText(d, cap);
  entry.autowrap = d.autowrap;
  entry.wrapDeferred = d.wrapDeferred;
  entry.erasesInColour = d.erasesInColour;
  entry.colors = d.colors;
  return entry;
}

inline bool Has(const ModelEntry& entry, const char* name) { return entry.strings.count(name) > 0; }

// Whether the entry leaves the bottom-right cell of a screen columns wide
// unpainted: writing it wraps at once and scrolls (am without xenl, and no
// rmam with smam), and it can't insert a glyph before it.
inline bool CornerLeft(const ModelEntry& entry, int columns) {
  bool wrapsAtOnce = entry.autowrap && !entry.wrapDeferred && !(Has(entry, "rmam") && Has(entry, "smam"));
  bool inserts = Has(entry, "ich1") || Has(entry, "ich") || (Has(entry, "smir") && Has(entry, "rmir"));
  return wrapsAtOnce && (columns < 2 || !inserts);
}

// The entry's colours as the renderer is to use them: 0 (none), 8 or 16.
// None where its strings can't tell the colours apart.
inline int ColoursOf(const ModelEntry& entry) {
  bool direct = ModelDirectColour(entry) != kModelPalette;
  if ((entry.colors < 8 && !direct) || !Has(entry, "setaf") || !Has(entry, "setab") || !ModelTellsColoursApart(entry))
    return 0;
  return entry.colors >= 16 || direct ? 16 : 8;
}

// Empty when the model shows exactly the part of grid on it: no fault,
// each cell's glyph (utf8 or its ASCII stand-in), its colours where the
// entry has them (a blank by its background alone; bright as bold with
// eight colours, blink as blink, where the entry has them and sgr0), and
// the grid's cursor, clamped onto the visible grid, shown. Else what is
// wrong first.
inline std::string Mismatch(const ModelTerminal& model, const ModelEntry& entry, const DeviceScreen& grid, bool utf8) {
  if (!model.Faults().empty()) return "faults:\n" + model.FaultText();
  int columns = std::min(model.Columns(), grid.columns), rows = std::min(model.Rows(), grid.rows);
  int colours = ColoursOf(entry);
  bool resets = Has(entry, "sgr0");
  bool bold = colours == 8 && resets && Has(entry, "bold");
  bool blink = colours > 0 && resets && Has(entry, "blink");
  bool cornerLeft = CornerLeft(entry, model.Columns());
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      if (cornerLeft && c == model.Columns() - 1 && r == model.Rows() - 1) continue;
      DeviceCell cell = grid.cells[r][c];
      const ModelCell& shown = model.Cell(c, r);
      // Made only for a mismatch: the fuzz target asks for every cell of every frame.
      auto where = [c, r] { return "cell " + std::to_string(c) + "," + std::to_string(r) + ": "; };
      char32_t glyph = utf8 ? GlyphCodePoint(cell.character) : static_cast<uint8_t>(GlyphAscii(cell.character));
      if (shown.glyph != glyph)
        return where() + "glyph " + std::to_string(shown.glyph) + " for " + std::to_string(glyph);
      if (colours == 0) continue;
      int background = cell.attribute >> 4 & 7;
      if (shown.background != background) return where() + "background " + std::to_string(shown.background);
      if (glyph == U' ') continue;
      int foreground = colours == 16 ? cell.attribute & 15 : cell.attribute & 7;
      if (shown.foreground != foreground) return where() + "foreground " + std::to_string(shown.foreground);
      if (shown.bold != (bold && (cell.attribute & 8) != 0)) return where() + "bold " + std::to_string(shown.bold);
      if (shown.blink != (blink && (cell.attribute & 0x80) != 0))
        return where() + "blink " + std::to_string(shown.blink);
    }
  int column = std::clamp(grid.cursorColumn, 0, columns - 1), row = std::clamp(grid.cursorRow, 0, rows - 1);
  if (model.CursorColumn() != column || model.CursorRow() != row)
    return "cursor at " + std::to_string(model.CursorColumn()) + "," + std::to_string(model.CursorRow()) + " for " +
           std::to_string(column) + "," + std::to_string(row);
  if (!model.CursorVisible()) return "cursor hidden";
  return "";
}

// Entries of the forms the common ones lack, each as the database gives it.
// xterm-direct: xterm's strings, setaf and setab taking RGB values beyond
// the eight of its own palette.
inline ModelEntry XtermDirect(const ModelEntry& xterm) {
  ModelEntry entry = xterm;
  entry.rgb = true;
  entry.colors = 1 << 24;
  entry.strings["setaf"] = "\x1b[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
  entry.strings["setab"] = "\x1b[%?%p1%{8}%<%t4%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
  return entry;
}

// viewdata, a terminal of 40 x 24: a cup of 249 bytes that counts rows in
// LFs and columns in tabs (its cuf1), and one-byte strings for the
// cursor's visibility.
inline ModelEntry Viewdata() {
  auto when = [](const char* parameter, const char* test, int count, char byte) {
    return std::string("%?") + parameter + test + "%t" + std::string(static_cast<size_t>(count), byte) + "%;";
  };
  std::string cup = "\x1e" + when("%p1", "%{07}%>", 8, '\n') + when("%p1", "%{15}%>", 8, '\n') +
                    when("%p1", "%{4}%&", 4, '\n') + when("%p1", "%{2}%&", 2, '\n') + when("%p1", "%{1}%&", 1, '\n');
  for (const char* test : {"%{07}%>", "%{15}%>", "%{23}%>", "%{31}%>"}) cup += when("%p2", test, 8, '\t');
  cup += when("%p2", "%{4}%&", 4, '\t') + when("%p2", "%{2}%&", 2, '\t') + when("%p2", "%{1}%&", 1, '\t');
  ModelEntry entry;
  entry.autowrap = true;
  entry.strings = {{"cup", cup},   {"civis", "\x14"}, {"cnorm", "\x11"}, {"clear", "\x0c"}, {"cr", "\r"},
                   {"cub1", "\b"}, {"cud1", "\n"},    {"cuf1", "\t"},    {"cuu1", "\x0b"},  {"home", "\x1e"}};
  return entry;
}

// st52-color: sixteen colours, setaf and setab of 220 bytes each, a chain
// of conditionals.
inline ModelEntry St52Color() {
  auto colour = [](const char* start) {
    const char* codes = "123>475089:;<=6";
    std::string format = start;
    for (int c = 0; c < 15; ++c)
      format += std::string(c ? "%e" : "%?") + "%p1%{" + std::to_string(c) + "}%=%t" + codes[c];
    return format + "%e?";
  };
  ModelEntry entry;
  entry.autowrap = entry.erasesInColour = true;
  entry.colors = 16;
  entry.strings = {{"cup", "\x1bY%p1%' '%+%c%p2%' '%+%c"},
                   {"setaf", colour("\x1b"
                                    "b")},
                   {"setab", colour("\x1b"
                                    "c")},
                   {"sgr0", "\x1bq"},
                   {"civis",
                    "\x1b"
                    "f"},
                   {"cnorm",
                    "\x1b"
                    "e"},
                   {"clear",
                    "\x1b"
                    "E"},
                   {"ed", "\x1bJ"},
                   {"el", "\x1bK"},
                   {"home", "\x1bH"},
                   {"cr", "\r"},
                   {"ind", "\n"},
                   {"cud1",
                    "\x1b"
                    "B"},
                   {"cuu1",
                    "\x1b"
                    "A"},
                   {"cuf1",
                    "\x1b"
                    "C"},
                   {"cub1",
                    "\x1b"
                    "D"},
                   {"ri", "\x1bI"}};
  return entry;
}

// tek4105a: codes of the parameter language in strings that take none
// (its civis and cnorm), which go as they stand.
inline ModelEntry Tek4105a() {
  ModelEntry entry;
  entry.strings = {{"cup", "\x1b[%i%p1%d;%p2%dH"},
                   {"civis", "\x1b%!0\x1bTD00\x1b%!1"},
                   {"cnorm", "\x1b%!0\x1bTD10\x1b%!1"},
                   {"clear", "\x1b[H\x1b[J"},
                   {"ed", "\x1b[J"},
                   {"el", "\x1b[K"},
                   {"ech", "\x1b[%p1%dX"},
                   {"cr", "\r"},
                   {"cud1", "\n"},
                   {"cuf", "\x1b[%p1%dC"},
                   {"cuf1", "\x1b[C"},
                   {"cub1", "\b"},
                   {"cuu1", "\x1bM"},
                   {"sgr0", "\x1b[m"}};
  return entry;
}

}  // namespace model_render
