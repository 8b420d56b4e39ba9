// The model terminal: the entry's strings expanded once per size into a
// trie for longest matching, and a screen that applies what they mean.
#include "model_terminal.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

enum class ModelOp {
  kCup,  // a: column, b: row
  kColumn,
  kRow,
  kRight,  // a: count
  kLeft,
  kUp,
  kDown,
  kReturn,
  kHome,
  kReverse,
  kLineFeed,
  kForeground,  // a: ANSI number
  kBackground,
  kDefaultColours,
  kReset,
  kBold,
  kBlink,
  kEraseLine,
  kEraseDown,
  kEraseCells,  // a: count
  kClear,
  kWrapOff,
  kWrapOn,
  kHide,
  kShow,
  kInsertOn,
  kInsertOff,
  kInsertCell,
  kInsertCells,  // a: count
  kBell,
  kNothing,  // what sgr0 and the like hold beside their SGR (a character set designated or shifted), and the
             // keyboard's modes
};

// What a and b mean depends on op; actions without a parameter leave both at 0.
struct ModelAction {
  ModelOp op;
  int a = 0;
  int b = 0;
};

// Holds no screen state: once built it is shared as a pointer to const by the terminals with the
// same entry and size.
struct ModelTable {
  // When false, kReset ends bold and blink but leaves the pen's colours as they are.
  bool sgr0ResetsColours = false;
  bool coloursApart = true;  // each colour's string is its own
  // A trie of every string: node 0 the root; each node's action or -1.
  std::vector<int> actionOf{-1};
  // For instance node 3 and byte 0x41 make the key 0x341, so the two parts can't run into each
  // other.
  std::unordered_map<uint64_t, int> edges;  // node << 8 | byte -> child
  std::vector<ModelAction> actions;
  // The plain SGR strings (ESC [ params m), by their parameter lists.
  struct Sgr {
    // Compared as text, so an entry's "01" does not match a "1" in the output.
    std::vector<std::string> params;
    ModelAction action;
  };
  // Filled by Add alongside the trie. PlaySgr tries these in order, so of two that fit at one
  // place the one added earlier is taken.
  std::vector<Sgr> sgrs;

  // The byte is unsigned because a negative char would spread its sign over the node's bits of the
  // key.
  int Child(int node, unsigned char byte) const {
    auto found = edges.find(static_cast<uint64_t>(node) << 8 | byte);
    return found == edges.end() ? -1 : found->second;
  }
  // The first string to claim some bytes keeps them.
  void Add(const std::string& bytes, ModelAction action);
};

namespace {

// Only these actions may be joined in one SGR; any other string has to appear in the output whole.
bool IsSgrAction(ModelOp op) {
  return op == ModelOp::kReset || op == ModelOp::kDefaultColours || op == ModelOp::kBold || op == ModelOp::kBlink ||
         op == ModelOp::kForeground || op == ModelOp::kBackground;
}

// The parameter list of a plain SGR string (ESC [ digits and ';' m), with
// an empty one as "0"; false for any other string.
bool SgrParams(std::string_view bytes, std::vector<std::string>* params) {
  // The shortest plain SGR is ESC [ m, three bytes. A colon in the list, as in "38:2", makes the
  // string not plain, so it is matched only through the trie.
  if (bytes.size() < 3 || bytes.substr(0, 2) != "\x1b[" || bytes.back() != 'm') return false;
  // ESC [ 1;31 m is 7 bytes long, so the list is the 4 bytes from offset 2: "1;31".
  std::string_view list = bytes.substr(2, bytes.size() - 3);
  if (list.find_first_not_of("0123456789;") != std::string_view::npos) return false;
  params->clear();
  if (list.empty()) {
    params->push_back("0");
    return true;
  }
  size_t start = 0;
  // An empty parameter between semicolons stays an empty string: "1;;5" gives "1", "" and "5".
  // Only a wholly empty list becomes "0".
  for (size_t semicolon; (semicolon = list.find(';', start)) != std::string_view::npos; start = semicolon + 1)
    params->emplace_back(list.substr(start, semicolon - start));
  params->emplace_back(list.substr(start));
  return true;
}

}  // namespace

// Walks the trie byte by byte, adding the nodes that are missing, and marks the last node with the
// action's index. An empty string is ignored, since it would put an action on the root.
void ModelTable::Add(const std::string& bytes, ModelAction action) {
  if (bytes.empty()) return;
  int node = 0;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    int child = Child(node, byte);
    if (child < 0) {
      child = static_cast<int>(actionOf.size());
      actionOf.push_back(-1);
      edges[static_cast<uint64_t>(node) << 8 | byte] = child;
    }
    node = child;
  }
  // This makes the order of the calls in BuildTable significant. A repeated string is left out of
  // sgrs too, so the trie and the SGR list agree on its meaning.
  if (actionOf[static_cast<size_t>(node)] >= 0) return;
  actionOf[static_cast<size_t>(node)] = static_cast<int>(actions.size());
  actions.push_back(action);
  std::vector<std::string> params;
  if (IsSgrAction(action.op) && SgrParams(bytes, &params)) sgrs.push_back({params, action});
}

namespace {

// format expanded by the terminfo library with a and b, padding taken
// out; empty where the library fails.
std::string Expanded(const std::string& format, int a = 0, int b = 0);

// The plain SGR among the character-set strings (ESC ( B, SI, SO and the
// like) that bytes are made of, and those strings; false where bytes are
// anything else, or hold no SGR or more than one.
bool SplitSgr(const std::string& bytes, std::string* sgr, std::vector<std::string>* charsets) {
  sgr->clear();
  charsets->clear();
  for (size_t at = 0; at < bytes.size();) {
    size_t end =
        bytes.compare(at, 2, "\x1b[") == 0 ? bytes.find_first_not_of("0123456789;", at + 2) : std::string::npos;
    if (end != std::string::npos && bytes[end] == 'm') {
      if (!sgr->empty()) return false;
      *sgr = bytes.substr(at, end + 1 - at);
      at = end + 1;
    } else if (bytes[at] == '\x0e' || bytes[at] == '\x0f') {
      charsets->push_back(bytes.substr(at++, 1));
    } else if (at + 2 < bytes.size() && bytes[at] == '\x1b' &&
               std::string("()*+").find(bytes[at + 1]) != std::string::npos && bytes[at + 2] >= 0x30 &&
               bytes[at + 2] <= 0x7e) {
      charsets->push_back(bytes.substr(at, 3));
      at += 3;
    } else {
      return false;
    }
  }
  return !sgr->empty();
}

// The PC's sixteen text-mode colours as RGB values, by text-mode number.
constexpr int kPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// ECMA-48's direct colour: "38;2" or "38:2" (48 for a background).
bool IsRgbForm(const std::string& bytes, bool foreground) {
  std::string semicolon = foreground ? "38;2" : "48;2", colon = foreground ? "38:2" : "48:2";
  return bytes.find(semicolon) != std::string::npos || bytes.find(colon) != std::string::npos;
}

// white's expansion (with 255 for each component) with the components of
// rgb in their place; empty where it does not hold 255 three times.
std::string InWhitesForm(const std::string& white, int rgb) {
  std::vector<size_t> at;
  for (size_t from = white.find("255"); from != std::string::npos; from = white.find("255", from + 3))
    at.push_back(from);
  if (at.size() != 3) return "";
  std::string made = white;
  for (int i = 2; i >= 0; --i) made.replace(at[static_cast<size_t>(i)], 3, std::to_string(rgb >> (16 - 8 * i) & 0xff));
  return made;
}

// Whether setaf and setab give the first eight colours as xterm's ESC [ 3n m
// and ESC [ 4n m.
bool XtermColours(const std::string& setaf, const std::string& setab) {
  for (int n = 0; n < 8; ++n)
    if (Expanded(setaf, n) != "\x1b[3" + std::to_string(n) + "m" ||
        Expanded(setab, n) != "\x1b[4" + std::to_string(n) + "m")
      return false;
  return true;
}

// Whether the SGRs in bytes end in the default colours: a reset (0, or an
// empty list) with no colour parameter after it.
bool EndsInDefaultColours(const std::string& bytes) {
  bool reset = false;
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    // The added semicolon ends the last parameter like the others, and turns an empty list into
    // one empty parameter, which counts as 0.
    std::string list = bytes.substr(at + 2, end - at - 2) + ";";
    for (size_t start = 0, semicolon; (semicolon = list.find(';', start)) != std::string::npos; start = semicolon + 1) {
      // At most six digits are converted, which keeps std::stoi within the range of an int however
      // long the number is.
      int value = semicolon == start ? 0 : std::stoi(list.substr(start, std::min<size_t>(semicolon - start, 6)));
      if (value == 0) reset = true;
      // A colour set after the reset undoes it: "0;37" does not end in the default colours, "37;0"
      // does.
      if ((value >= 30 && value <= 49) || (value >= 90 && value <= 107)) reset = false;
    }
  }
  return reset;
}

std::shared_ptr<const ModelTable> BuildTable(const ModelEntry& entry, int columns, int rows) {
  auto table = std::make_shared<ModelTable>();
  auto format = [&](const char* name) {
    auto found = entry.strings.find(name);
    return found == entry.strings.end() ? std::string() : found->second;
  };
  // A string without parameters is sent as it stands. One that is a lone
  // printable byte (a cuf1 of a space) prints as any glyph does.
  auto fixed = [&](const char* name, ModelAction action) {
    std::string bytes = Unpadded(format(name).c_str());
    bool prints = bytes.size() == 1 && bytes[0] >= 0x20 && bytes[0] < 0x7f;
    if (!bytes.empty() && !prints) table->Add(bytes, action);
  };
  // Each value the string can take at this size: first through last.
  auto counted = [&](const char* name, ModelOp op, int first, int last) {
    if (format(name).empty()) return;
    for (int n = first; n <= last; ++n) table->Add(Expanded(format(name), n), {op, n});
  };
  if (Unpadded(format("cud1").c_str()) == "\n" || Unpadded(format("ind").c_str()) == "\n")
    table->Add("\n", {ModelOp::kLineFeed});
  table->sgr0ResetsColours = EndsInDefaultColours(Unpadded(format("sgr0").c_str()));
  table->Add("\a", {ModelOp::kBell});
  fixed("bel", {ModelOp::kBell});
  fixed("cr", {ModelOp::kReturn});
  fixed("home", {ModelOp::kHome});
  fixed("ri", {ModelOp::kReverse});
  fixed("cuf1", {ModelOp::kRight, 1});
  fixed("cub1", {ModelOp::kLeft, 1});
  fixed("cuu1", {ModelOp::kUp, 1});
  fixed("cud1", {ModelOp::kDown, 1});
  // An SGR among character-set strings, as xterm's sgr0 ESC ( B ESC [ m is,
  // may be joined to other SGRs, the rest going apart. sgr0's first, so
  // that its reset is what a joined 0 means where op is ESC [ 0 m.
  for (const auto& [name, op] : {std::pair("sgr0", ModelOp::kReset), std::pair("op", ModelOp::kDefaultColours),
                                 std::pair("bold", ModelOp::kBold), std::pair("blink", ModelOp::kBlink)}) {
    fixed(name, {op});
    std::string sgr;
    std::vector<std::string> charsets;
    if (!SplitSgr(Unpadded(format(name).c_str()), &sgr, &charsets) || charsets.empty()) continue;
    for (const std::string& charset : charsets) table->Add(charset, {ModelOp::kNothing});
    table->Add(sgr, {op});
  }
  fixed("clear", {ModelOp::kClear});
  fixed("el", {ModelOp::kEraseLine});
  fixed("ed", {ModelOp::kEraseDown});
  fixed("rmam", {ModelOp::kWrapOff});
  fixed("smam", {ModelOp::kWrapOn});
  fixed("civis", {ModelOp::kHide});
  fixed("cnorm", {ModelOp::kShow});
  fixed("smir", {ModelOp::kInsertOn});
  fixed("rmir", {ModelOp::kInsertOff});
  fixed("ich1", {ModelOp::kInsertCell});
  // A terminal with xterm's meta mode takes xterm's keyboard modes, which
  // show nothing: Alt as Escape (1036) saved, set and restored.
  if (Unpadded(format("smm").c_str()) == "\x1b[?1034h")
    for (const char* mode : {"\x1b[?1036s", "\x1b[?1036h", "\x1b[?1036r"}) table->Add(mode, {ModelOp::kNothing});
  if (!format("cup").empty())
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column)
        table->Add(Expanded(format("cup"), row, column), {ModelOp::kCup, column, row});
  counted("hpa", ModelOp::kColumn, 0, columns - 1);
  counted("vpa", ModelOp::kRow, 0, rows - 1);
  counted("cuf", ModelOp::kRight, 1, columns);
  counted("cub", ModelOp::kLeft, 1, columns);
  counted("cuu", ModelOp::kUp, 1, rows);
  counted("cud", ModelOp::kDown, 1, rows);
  counted("ech", ModelOp::kEraseCells, 1, columns);
  counted("ich", ModelOp::kInsertCells, 1, columns);
  for (const auto& [name, op, foreground] :
       {std::tuple("setaf", ModelOp::kForeground, true), std::tuple("setab", ModelOp::kBackground, false)}) {
    if (format(name).empty()) continue;
    std::set<std::string> seen;
    int colours = ModelDirectColour(entry) != kModelPalette ? 16 : std::min(entry.colors, 16);
    int used = std::min(colours, foreground ? 16 : 8);
    for (int ansi = 0; ansi < colours; ++ansi) {
      std::string bytes = Expanded(format(name), ansi);
      // With direct colour, the colour is the palette's RGB value: in the
      // entry's form (that of white where the value is one of its own
      // palette numbers), or in ECMA-48's.
      int rgb = kPalette[(ansi & 8) | (ansi & 2) | (ansi & 1) << 2 | (ansi & 4) >> 2];
      if (ModelDirectColour(entry) == kModelEntryRgb) {
        bytes = Expanded(format(name), rgb);
        if (!IsRgbForm(bytes, foreground)) bytes = InWhitesForm(Expanded(format(name), 0xffffff), rgb);
      } else if (ModelDirectColour(entry) == kModelEcmaRgb) {
        bytes = (foreground ? "\x1b[38;2;" : "\x1b[48;2;") + std::to_string(rgb >> 16) + ";" +
                std::to_string(rgb >> 8 & 0xff) + ";" + std::to_string(rgb & 0xff) + "m";
      }
      table->Add(bytes, {op, ansi});
      std::string sgr;
      std::vector<std::string> charsets;
      if (SplitSgr(bytes, &sgr, &charsets) && !charsets.empty()) {
        for (const std::string& charset : charsets) table->Add(charset, {ModelOp::kNothing});
        table->Add(sgr, {op, ansi});
      }
      if (ansi < used && !seen.insert(bytes).second) table->coloursApart = false;
    }
  }
  return table;
}

std::string TableKey(const ModelEntry& entry, int columns, int rows) {
  std::string key;
  for (const auto& [name, value] : entry.strings) key += name + '=' + value + '\0';
  key += std::to_string(entry.autowrap) + std::to_string(entry.wrapDeferred) + std::to_string(entry.erasesInColour) +
         std::to_string(entry.rgb) + std::to_string(entry.tc) + entry.colourTerm;
  return key + ',' + std::to_string(entry.colors) + ',' + std::to_string(columns) + 'x' + std::to_string(rows);
}

// Building a table expands cup for every cell: the last few are kept, for
// tests and fuzz runs that reset to the same entry and size again and again.
std::shared_ptr<const ModelTable> TableFor(const ModelEntry& entry, int columns, int rows) {
  static std::vector<std::pair<std::string, std::shared_ptr<const ModelTable>>> recent;
  std::string key = TableKey(entry, columns, rows);
  for (const auto& [held, table] : recent)
    if (held == key) return table;
  // The table held longest goes, even if it was used a moment ago, as a hit does not move it.
  // Terminals that still use it keep it alive through their own shared pointer.
  if (recent.size() == 8) recent.erase(recent.begin());
  recent.emplace_back(key, BuildTable(entry, columns, rows));
  return recent.back().second;
}

// Text-mode colour of an ANSI one: red (bit 0) and blue (bit 2) swap.
int TextColour(int ansi) {
  // A negative number stands for no colour chosen, and maps to the default.
  if (ansi < 0) return kModelDefault;
  // Green (bit 1) and bright (bit 3) stay in place: ANSI 6 becomes 3 and ANSI 9 becomes 12.
  return (ansi & 8) | ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2);
}

// The length of the escape sequence at bytes[0] (an ESC), as ECMA-48 forms
// them: a control sequence, a string ended by BEL or ST, or ESC with
// intermediates and a final byte; as much as there is when it is cut off.
size_t EscapeLength(std::string_view bytes) {
  // False past the end of the bytes, so the scans below stop there without a check of their own.
  auto in = [&](size_t i, int low, int high) {
    return i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= low &&
           static_cast<unsigned char>(bytes[i]) <= high;
  };
  size_t i = 1;
  if (in(1, '[', '[')) {
    for (i = 2; in(i, 0x30, 0x3f); ++i) {
    }
    for (; in(i, 0x20, 0x2f); ++i) {
    }
    // A byte that can't end the sequence is not counted, so it is played next on its own. ESC [ 5
    // cut off there has length 3.
    return in(i, 0x40, 0x7e) ? i + 1 : i;
  }
  if (in(1, ']', ']') || in(1, 'P', 'P')) {
    for (i = 2; i < bytes.size(); ++i) {
      if (bytes[i] == '\a') return i + 1;
      if (bytes[i] == '\x1b' && in(i + 1, '\\', '\\')) return i + 2;
    }
    // Without a terminator the string swallows all the bytes that are left.
    return i;
  }
  for (; in(i, 0x20, 0x2f); ++i) {
  }
  // At least 1 even for a lone ESC, which keeps Play moving. ESC ( B gives 3: one intermediate and
  // the final byte.
  return in(i, 0x30, 0x7e) ? i + 1 : i;
}

// The code point of the UTF-8 sequence at bytes[0] and its length; false
// (with the length of the bad part) where it is malformed, overlong, a
// surrogate or past U+10FFFF.
bool DecodeUtf8(std::string_view bytes, char32_t* glyph, size_t* length) {
  const unsigned char lead = static_cast<unsigned char>(bytes[0]);
  size_t size = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
  char32_t value = size == 4 ? lead & 0x07u : size == 3 ? lead & 0x0fu : lead & 0x1fu;
  *length = 1;
  // A size of 1 here means a continuation byte or ASCII; the caller deals with ASCII before it
  // gets this far.
  if (size == 1 || lead >= 0xf8) return false;
  for (size_t i = 1; i < size; ++i) {
    // The length then covers only the bytes accepted so far, so the byte that broke the sequence
    // is played afresh.
    if (i >= bytes.size() || (static_cast<unsigned char>(bytes[i]) & 0xc0) != 0x80) return false;
    // E2 94 80 goes from 0x2 to 0x94 to 0x2500, six bits at a time.
    value = value << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3fu);
    *length = i + 1;
  }
  // The smallest value that needs this many bytes: C0 80 decodes to 0, below 0x80, and is refused
  // as overlong.
  const char32_t least = size == 2 ? 0x80 : size == 3 ? 0x800 : 0x10000;
  *glyph = value;
  return value >= least && value <= 0x10ffff && (value < 0xd800 || value > 0xdfff);
}

void AppendUtf8(std::string* out, char32_t c) {
  auto byte = [&](uint32_t value) { *out += static_cast<char>(value); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    // The shift binds tighter than the or: U+00E9 gives C3 A9.
    byte(0xc0 | c >> 6), byte(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    byte(0xe0 | c >> 12), byte(0x80 | (c >> 6 & 0x3f)), byte(0x80 | (c & 0x3f));
  } else {
    byte(0xf0 | c >> 18), byte(0x80 | (c >> 12 & 0x3f)), byte(0x80 | (c >> 6 & 0x3f)), byte(0x80 | (c & 0x3f));
  }
}

}  // namespace

ModelTerminal::ModelTerminal(const ModelEntry& entry, int columns, int rows, bool utf8) {
  Reset(entry, columns, rows, utf8);
}

void ModelTerminal::Reset(const ModelEntry& entry, int columns, int rows, bool utf8) {
  // At least one cell, so that clamping the cursor to the last column and row has a valid range,
  // and at most a million, which fits the int product below. The table has to be built for the
  // clamped size.
  columns = std::clamp(columns, 1, 1000);
  rows = std::clamp(rows, 1, 1000);
  entry_ = entry;
  table_ = TableFor(entry, columns, rows);
  columns_ = columns;
  rows_ = rows;
  utf8_ = utf8;
  cells_.assign(static_cast<size_t>(columns * rows), ModelCell{});
  pen_ = ModelCell{};
  column_ = row_ = 0;
  cursorVisible_ = true;
  wrapPending_ = insert_ = false;
  // From here on only smam and rmam change it; entry_.wrapDeferred still decides how a wrap
  // happens.
  autowrap_ = entry.autowrap;
  bells_ = 0;
  // Fault offsets count from the last Reset, across calls of Play.
  played_ = 0;
  faults_.clear();
}

// The same seed gives the same junk. Only the cells, the pen and the cursor's place change: wrap
// mode, insert mode, the cursor's visibility and the faults stay as they were.
void ModelTerminal::FillJunk(uint32_t seed) {
  auto next = [&](uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are
    // dropped.
    return static_cast<int>((seed >> 8) % range);
  };
  auto junk = [&] {
    ModelCell cell;
    cell.glyph = static_cast<char32_t>('!' + next(94));
    // From -1, the default, to 15; the background goes from -1 to 7. The text-mode numbers are
    // derived from these so that the two pairs agree.
    cell.ansiForeground = next(17) - 1;
    cell.ansiBackground = next(9) - 1;
    cell.foreground = TextColour(cell.ansiForeground);
    cell.background = TextColour(cell.ansiBackground);
    cell.bold = next(2);
    cell.blink = next(2);
    return cell;
  };
  for (ModelCell& cell : cells_) cell = junk();
  pen_ = junk();
  pen_.glyph = U' ';
  column_ = next(static_cast<uint32_t>(columns_));
  row_ = next(static_cast<uint32_t>(rows_));
  wrapPending_ = false;
}

// Matching looks only at the bytes of this call: a sequence split over two calls is not put
// together.
void ModelTerminal::Play(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t offset = played_ + at;
    int node = 0, action = -1;
    size_t matched = 0;
    for (size_t i = at; i < bytes.size(); ++i) {
      node = table_->Child(node, static_cast<unsigned char>(bytes[i]));
      if (node < 0) break;
      // The walk goes on after a match, in case a longer string starts with the same bytes; if
      // none does, the last match stands.
      if (table_->actionOf[static_cast<size_t>(node)] >= 0) {
        action = table_->actionOf[static_cast<size_t>(node)];
        matched = i - at + 1;
      }
    }
    size_t sgr = 0;
    if (bytes.substr(at, 2) == "\x1b[") {
      size_t end = bytes.find_first_not_of("0123456789;", at + 2);
      if (end != std::string_view::npos && bytes[end] == 'm') sgr = end + 1 - at;
    }
    // A string the entry has as it stands is as long as the SGR and goes by the table. ESC [ 1;31
    // m, made of a bold and a colour string, matches nothing whole and is split instead.
    if (sgr > matched) {
      PlaySgr(bytes.substr(at, sgr), offset);
      at += sgr;
    } else if (action >= 0) {
      Apply(table_->actions[static_cast<size_t>(action)], offset, bytes.substr(at, matched));
      at += matched;
    } else {
      at += PlayText(bytes.substr(at), offset);
    }
  }
  played_ += bytes.size();
}

// Works from the end backwards, so that when params[i..] is looked at it is known which shorter
// tails split. With "1" and "31" in the table, the list 1;31 splits at 1 and then at 0. Taking the
// first fit from the front could end in a dead end where an entry string holds several parameters.
void ModelTerminal::PlaySgr(std::string_view sequence, size_t offset) {
  std::vector<std::string> params;
  SgrParams(sequence, &params);
  // splits[i]: the SGR string that starts a split of params[i..]; -1 none.
  const size_t count = params.size();
  std::vector<int> splits(count + 1, -1);
  std::vector<bool> splittable(count + 1, false);
  splittable[count] = true;
  for (size_t i = count; i-- > 0;) {
    for (size_t s = 0; s < table_->sgrs.size() && !splittable[i]; ++s) {
      const std::vector<std::string>& own = table_->sgrs[s].params;
      if (i + own.size() <= count && splittable[i + own.size()] &&
          std::equal(own.begin(), own.end(), params.begin() + static_cast<std::ptrdiff_t>(i))) {
        splittable[i] = true;
        splits[i] = static_cast<int>(s);
      }
    }
  }
  // Nothing is applied unless the whole list splits, so the pen never takes half of a sequence.
  if (!splittable[0]) return Fault(offset, sequence, "SGR that splits into none of the entry's SGR strings");
  for (size_t i = 0; i < count;) {
    const ModelTable::Sgr& sgr = table_->sgrs[static_cast<size_t>(splits[i])];
    Apply(sgr.action, offset, sequence);
    // An entry string has at least one parameter, so this always advances, and only onto places
    // that were found to split.
    i += sgr.params.size();
  }
}

// Needs at least one byte and returns at least 1, without which Play would not end. Bytes that
// earn a fault are used up but leave the screen unchanged.
size_t ModelTerminal::PlayText(std::string_view bytes, size_t offset) {
  const unsigned char byte = static_cast<unsigned char>(bytes[0]);
  if (byte == 0x1b) {
    size_t length = EscapeLength(bytes);
    Fault(offset, bytes.substr(0, length), "undefined sequence");
    return length;
  }
  // In UTF-8 these bytes belong to longer sequences, so there the same range is tested on the
  // decoded code point instead.
  const bool c1 = byte >= 0x80 && byte < 0xa0;
  if (byte < 0x20 || byte == 0x7f || (!utf8_ && c1)) {
    Fault(offset, bytes.substr(0, 1), "control byte");
    return 1;
  }
  if (byte < 0x80 || !utf8_) {
    Glyph(byte, offset, bytes.substr(0, 1));
    return 1;
  }
  char32_t glyph = 0;
  size_t length = 1;
  if (!DecodeUtf8(bytes, &glyph, &length))
    Fault(offset, bytes.substr(0, length), "invalid UTF-8");
  else if (glyph < 0xa0)
    Fault(offset, bytes.substr(0, length), "control byte");
  else
    Glyph(glyph, offset, bytes.substr(0, length));
  return length;
}

void ModelTerminal::Apply(const ModelAction& action, size_t offset, std::string_view bytes) {
  switch (action.op) {
    case ModelOp::kCup: Move(action.a, action.b, false, offset, bytes); break;
    case ModelOp::kColumn: Move(action.a, row_, false, offset, bytes); break;
    case ModelOp::kRow: Move(column_, action.a, false, offset, bytes); break;
    case ModelOp::kRight: Move(column_ + action.a, row_, true, offset, bytes); break;
    case ModelOp::kLeft: Move(column_ - action.a, row_, true, offset, bytes); break;
    case ModelOp::kUp: Move(column_, row_ - action.a, true, offset, bytes); break;
    case ModelOp::kDown: Move(column_, row_ + action.a, true, offset, bytes); break;
    case ModelOp::kReturn: Move(0, row_, false, offset, bytes); break;
    case ModelOp::kHome: Move(0, 0, false, offset, bytes); break;
    case ModelOp::kReverse:
    case ModelOp::kLineFeed: {
      const int by = action.op == ModelOp::kLineFeed ? 1 : -1;
      if (wrapPending_) Fault(offset, bytes, "relative move while a wrap is pending");
      wrapPending_ = false;
      if (row_ + by < 0 || row_ + by >= rows_) {
        Fault(offset, bytes, "scrolled");
        Scroll(by);
      } else {
        row_ += by;
      }
      break;
    }
    case ModelOp::kForeground:
      pen_.ansiForeground = action.a;
      pen_.foreground = TextColour(action.a);
      break;
    case ModelOp::kBackground:
      pen_.ansiBackground = action.a;
      pen_.background = TextColour(action.a);
      break;
    case ModelOp::kReset:
      pen_.bold = pen_.blink = false;
      if (table_->sgr0ResetsColours) pen_ = ModelCell{};
      break;
    case ModelOp::kDefaultColours:
      pen_.foreground = pen_.background = pen_.ansiForeground = pen_.ansiBackground = kModelDefault;
      break;
    case ModelOp::kBold: pen_.bold = true; break;
    case ModelOp::kBlink: pen_.blink = true; break;
    case ModelOp::kEraseDown:
      for (int row = row_ + 1; row < rows_; ++row) Erase(0, row, columns_);
      [[fallthrough]];
    case ModelOp::kEraseLine: Erase(column_, row_, columns_ - column_); break;
    case ModelOp::kEraseCells: Erase(column_, row_, std::min(action.a, columns_ - column_)); break;
    case ModelOp::kClear:
      for (int row = 0; row < rows_; ++row) Erase(0, row, columns_);
      column_ = row_ = 0;
      break;
    case ModelOp::kWrapOff: autowrap_ = false; break;
    case ModelOp::kWrapOn: autowrap_ = true; break;
    case ModelOp::kHide: cursorVisible_ = false; break;
    case ModelOp::kShow: cursorVisible_ = true; break;
    case ModelOp::kInsertOn: insert_ = true; break;
    case ModelOp::kInsertOff: insert_ = false; break;
    case ModelOp::kInsertCell: InsertCell(); break;
    case ModelOp::kInsertCells:
      for (int i = 0; i < std::min(action.a, columns_ - column_); ++i) InsertCell();
      break;
    case ModelOp::kBell: ++bells_; break;
    case ModelOp::kNothing: break;
  }
}

// A move off the screen is recorded and then cut to the edge, so At stays within the cells: from
// column 78 of 80, 5 to the right would be 83 and ends at 79.
void ModelTerminal::Move(int column, int row, bool relative, size_t offset, std::string_view bytes) {
  // An absolute move does not depend on where the cursor was, so it may end a pending wrap without
  // a fault.
  if (relative && wrapPending_) Fault(offset, bytes, "relative move while a wrap is pending");
  wrapPending_ = false;
  if (column < 0 || column >= columns_ || row < 0 || row >= rows_) Fault(offset, bytes, "move off the screen");
  column_ = std::clamp(column, 0, columns_ - 1);
  row_ = std::clamp(row, 0, rows_ - 1);
}

void ModelTerminal::Glyph(char32_t glyph, size_t offset, std::string_view bytes) {
  // The wrap put off at the last column happens now, before the insert and the write, so that both
  // land on the new row.
  if (wrapPending_) {
    wrapPending_ = false;
    if (autowrap_) NextLine(offset, bytes);
  }
  if (insert_) InsertCell();
  ModelCell& cell = At(column_, row_);
  cell = pen_;
  cell.glyph = glyph;
  // In the last column there are three outcomes: with xenl the cursor waits there, without it the
  // next row starts at once, and with wrapping off the next glyph overwrites this one. Without
  // xenl the bottom-right cell therefore scrolls the screen as soon as it is written.
  if (column_ < columns_ - 1)
    ++column_;
  else if (autowrap_ && entry_.wrapDeferred)
    wrapPending_ = true;
  else if (autowrap_)
    NextLine(offset, bytes);
}

void ModelTerminal::NextLine(size_t offset, std::string_view bytes) {
  column_ = 0;
  if (row_ < rows_ - 1) {
    ++row_;
    return;
  }
  Fault(offset, bytes, "scrolled");
  Scroll(1);
}

// Only the sign of by counts; the screen moves by one row.
void ModelTerminal::Scroll(int by) {
  const auto width = static_cast<std::ptrdiff_t>(columns_);
  // The ranges overlap, so the direction of copying matters: from the front when rows move up,
  // from the back when they move down.
  if (by > 0)
    std::move(cells_.begin() + width, cells_.end(), cells_.begin());
  else
    std::move_backward(cells_.begin(), cells_.end() - width, cells_.end());
  // The uncovered row is blanked as an erase would do it, in the pen's colours where the entry has
  // bce.
  Erase(0, by > 0 ? rows_ - 1 : 0, columns_);
}

void ModelTerminal::InsertCell() {
  // Runs from the right so that each cell is read before it is overwritten; the row's last cell is
  // lost.
  for (int column = columns_ - 1; column > column_; --column) At(column, row_) = At(column - 1, row_);
  At(column_, row_) = Blank();
  wrapPending_ = false;
}

// The range must lie within the row, as callers see to by cutting count to the columns left.
void ModelTerminal::Erase(int column, int row, int count) {
  for (int i = 0; i < count; ++i) At(column + i, row) = Blank();
  wrapPending_ = false;
}

// Bold and blink are never taken from the pen, even where an erase keeps its colours.
ModelCell ModelTerminal::Blank() const {
  ModelCell blank;
  if (entry_.erasesInColour) {
    blank.foreground = pen_.foreground;
    blank.background = pen_.background;
    blank.ansiForeground = pen_.ansiForeground;
    blank.ansiBackground = pen_.ansiBackground;
  }
  return blank;
}

void ModelTerminal::Fault(size_t offset, std::string_view bytes, std::string what) {
  // The bytes are copied because the view points into the caller's buffer, which the fault may
  // outlive.
  faults_.push_back({offset, std::string(bytes), std::move(what)});
}

std::string ModelTerminal::FaultText() const {
  std::string text;
  for (const ModelFault& fault : faults_) {
    text += "at " + std::to_string(fault.offset) + " \"";
    for (char byte : fault.bytes) {
      const auto c = static_cast<unsigned char>(byte);
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, c < 0x20 || c >= 0x7f ? "\\x%02x" : "%c", c);
      text += escaped;
    }
    text += "\": " + fault.what + "\n";
  }
  return text;
}

std::string ModelTerminal::RowText(int row) const {
  std::string text;
  // One code point for each column, so with glyphs beyond ASCII the text has more bytes than the
  // row has columns.
  for (int column = 0; column < columns_; ++column) AppendUtf8(&text, Cell(column, row).glyph);
  return text;
}

// Removes terminfo's delay marks: "a$<50/>b" becomes "ab". A "$<" without a digit, or with no
// closing bracket after the allowed characters, is ordinary text and stays.
std::string Unpadded(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* q = p + 2;
      bool digits = false;
      for (; (*q >= '0' && *q <= '9') || *q == '.' || *q == '*' || *q == '/'; ++q) digits |= *q >= '0' && *q <= '9';
      if (*q == '>' && digits) {
        // Points at the closing bracket, which the loop's own step then passes.
        p = q;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// The library's header last: it defines every capability's name (columns,
// lines, bell, ...) as a macro.
#include <term.h>

namespace {

std::string Expanded(const std::string& format, int a, int b) {
  // The result lies in memory the library owns, so it is copied at once by Unpadded.
  const char* result = tiparm(format.c_str(), a, b);
  return result ? Unpadded(result) : std::string();
}

const char* const kEntryStrings[] = {"cup",   "hpa",   "vpa",   "cuf",  "cub",  "cuu", "cud",   "cuf1",  "cub1",
                                     "cuu1",  "cud1",  "cr",    "home", "ri",   "ind", "setaf", "setab", "op",
                                     "sgr0",  "bold",  "blink", "el",   "ed",   "ech", "clear", "rmam",  "smam",
                                     "civis", "cnorm", "smir",  "rmir", "ich1", "ich", "bel",   "smm"};

}  // namespace

// Colour strings do not depend on the screen's size, so the smallest table will do and cup is
// expanded just once.
bool ModelTellsColoursApart(const ModelEntry& entry) { return TableFor(entry, 1, 1)->coloursApart; }

ModelColourForm ModelDirectColour(const ModelEntry& entry) {
  auto format = [&](const char* name) {
    auto found = entry.strings.find(name);
    return found == entry.strings.end() ? std::string() : found->second;
  };
  if (format("setaf").empty() || format("setab").empty()) return kModelPalette;
  if (entry.rgb || (entry.colors >= (1 << 24) && IsRgbForm(Expanded(format("setaf"), 0xffffff), true)))
    return kModelEntryRgb;
  bool saysRgb = entry.colourTerm == "truecolor" || entry.colourTerm == "24bit";
  if (entry.tc || (saysRgb && XtermColours(format("setaf"), format("setab")))) return kModelEcmaRgb;
  return kModelPalette;
}

std::optional<ModelEntry> ModelEntryFromDatabase(const std::string& name) {
  TERMINAL* previous = cur_term;
  int status = 0;
  if (setupterm(name.c_str(), 1, &status) != 0) {
    set_curterm(previous);
    return std::nullopt;
  }
  ModelEntry entry;
  for (const char* capability : kEntryStrings) {
    const char* value = tigetstr(capability);
    if (value && value != reinterpret_cast<const char*>(-1)) entry.strings[capability] = value;
  }
  entry.autowrap = tigetflag("am") > 0;
  entry.wrapDeferred = tigetflag("xenl") > 0;
  entry.erasesInColour = tigetflag("bce") > 0;
  entry.rgb = tigetflag("RGB") > 0 || tigetnum("RGB") > 0;
  entry.tc = tigetflag("Tc") > 0;
  entry.colors = std::max(tigetnum("colors"), 0);
  del_curterm(cur_term);
  set_curterm(previous);
  return entry;
}
