// A model terminal for the renderer's tests: it reads output only by the
// strings of one terminfo entry, expanded by the terminfo library for every
// value they can take at its size, and shows what such a terminal would:
// cells, colours, cursor, autowrap and bells. Anything the entry does not
// define, and anything terminals do differently (a scroll, a relative move
// while a wrap is pending), is a fault rather than a guess.
//
// The strings read: cup, hpa, vpa, cuf, cub, cuu, cud and their one-step
// forms, cr, home, ri, setaf, setab (for the sixteen colours as ANSI
// numbers; with direct colour, as ModelDirectColour tells, the PC
// palette's sixteen as RGB values), op, sgr0, bold, blink, el, ed, ech,
// clear, rmam, smam, civis, cnorm, smir, rmir, ich1, ich; BEL; LF where the
// entry's cud1 or ind is LF; and where its smm is xterm's ESC [ ? 1034 h,
// xterm's save, set and restore of Alt as Escape (ESC [ ? 1036 s, h, r),
// which show nothing. One more form, as ECMA-48 allows: ESC [ P m
// whose parameter list P splits into the lists of the entry's plain SGR
// strings (those that are exactly ESC [ params m; ESC [ m counts as the
// parameter 0), applied in order; of sgr0, op, bold and blink made of an
// SGR and strings that designate or shift a character set (xterm's sgr0
// ESC ( B ESC [ m), the SGR joins so, and the rest stands alone.
//
// As terminals do: with am and xenl a glyph in the last column leaves the
// cursor waiting there and the next glyph wraps first; with am alone it
// wraps at once; without am the last column is written over. Erases (el,
// ed, ech, clear) and ich1 and ich leave spaces in the current colours with bce, in
// the default ones without. sgr0 ends bold and blink, and gives the default
// colours only where it holds ECMA-48's reset (SGR 0 or an empty SGR) with
// no colour set after it; op only resets the colours. Faults, by their what: "undefined sequence",
// "control byte", "invalid UTF-8", "SGR that splits into none of the entry's SGR strings", "move off the screen",
// "relative move while a wrap is pending" (terminals differ there), and "scrolled" (a wrap or LF past the bottom row,
// ri at the top), where the model scrolls as a terminal would and goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the model takes from an entry.
struct ModelEntry {
  // Capability strings as the database holds them: parametrised, padded.
  std::map<std::string, std::string> strings;
  bool autowrap = false;        // am
  bool wrapDeferred = false;    // xenl: after the last column the cursor waits
  bool erasesInColour = false;  // bce
  bool rgb = false;             // RGB: setaf and setab take RGB values
  bool tc = false;              // Tc: the terminal takes ECMA-48's direct colour
  std::string colourTerm;       // the environment's COLORTERM
  int colors = 0;               // colors; 0 or less: none
};

// The entry name from the system's terminfo database; nullopt where the
// database lacks it. Leaves the library's current terminal as it was.
std::optional<ModelEntry> ModelEntryFromDatabase(const std::string& name);

// Whether entry gives each colour it has its own string: the sixteen (or as
// many as it has) by setaf, eight by setab.
bool ModelTellsColoursApart(const ModelEntry& entry);

// How the entry takes the sixteen colours.
enum ModelColourForm {
  kModelPalette,   // as the ANSI numbers setaf and setab give
  kModelEntryRgb,  // RGB values through setaf and setab: the RGB flag, or 2^24 colours with a setaf that makes 38;2
                   // or 38:2 of white; a value it gives as a palette number, in the form it gives white
  kModelEcmaRgb,   // ECMA-48's 38;2;r;g;b and 48;2;r;g;b: the Tc flag, or COLORTERM truecolor or 24bit with xterm's
                   // ESC [ 3n m and ESC [ 4n m for the first eight
};
ModelColourForm ModelDirectColour(const ModelEntry& entry);

// A colour number standing for the terminal's default colour.
constexpr int kModelDefault = -1;

struct ModelCell {
  char32_t glyph = U' ';  // a Unicode code point
  // The renderer's text-mode numbers (1 blue, 4 red; 8-15 bright), from the
  // ANSI numbers (1 red, 4 blue) given to setaf and setab.
  int foreground = kModelDefault;
  int background = kModelDefault;
  int ansiForeground = kModelDefault;
  int ansiBackground = kModelDefault;
  bool bold = false;
  bool blink = false;

  bool operator==(const ModelCell&) const = default;
};

struct ModelFault {
  size_t offset;      // of its first byte, counted over all played since Reset
  std::string bytes;  // the bytes at fault
  std::string what;   // e.g. "undefined sequence", "scrolled"
};

struct ModelTable;   // the entry's strings, expanded for one size
struct ModelAction;  // what one of them does

class ModelTerminal {
 public:
  // As Reset.
  ModelTerminal(const ModelEntry& entry, int columns, int rows, bool utf8);

  // A columns x rows terminal (each clamped to 1-1000) reading entry's
  // strings; utf8: bytes from 0x80 are UTF-8, else each is its own Latin-1
  // glyph. Starts blank in the default colours, cursor home and shown,
  // autowrap as the entry's am, no insert mode, no faults or bells.
  void Reset(const ModelEntry& entry, int columns, int rows, bool utf8);

  // A stale picture, as a program before may have left it: every cell a
  // printable glyph in colours and attributes drawn from seed, and the
  // cursor and the current colours and attributes set the same way.
  void FillJunk(uint32_t seed);

  // Plays output. A sequence cut off at the end of bytes is a fault: the
  // renderer sends whole frames.
  void Play(std::string_view bytes);
  void Play(const char* bytes, size_t size) { Play(std::string_view(bytes, size)); }

  const std::vector<ModelFault>& Faults() const { return faults_; }
  // The faults one to a line, for a test's failure message.
  std::string FaultText() const;

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // column and row within the size.
  const ModelCell& Cell(int column, int row) const { return cells_[static_cast<size_t>(row * columns_ + column)]; }
  // A row's glyphs in UTF-8.
  std::string RowText(int row) const;
  // The colours and attributes the next glyph takes.
  const ModelCell& Pen() const { return pen_; }

  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  bool CursorVisible() const { return cursorVisible_; }
  // A glyph was written in the last column and the cursor waits there (xenl).
  bool WrapPending() const { return wrapPending_; }
  bool Autowrap() const { return autowrap_; }
  bool InsertMode() const { return insert_; }
  int Bells() const { return bells_; }

 private:
  void Apply(const ModelAction& action, size_t offset, std::string_view bytes);
  // An SGR of several parameter lists, sequence being ESC [ P m.
  void PlaySgr(std::string_view sequence, size_t offset);
  // What no string matched at bytes[0]: a glyph or a fault. Returns the
  // bytes it took.
  size_t PlayText(std::string_view bytes, size_t offset);
  void Glyph(char32_t glyph, size_t offset, std::string_view bytes);
  void Move(int column, int row, bool relative, size_t offset, std::string_view bytes);
  void NextLine(size_t offset, std::string_view bytes);
  void Scroll(int by);  // 1: up, as at the bottom; -1: down
  void InsertCell();
  void Erase(int column, int row, int count);
  void Fault(size_t offset, std::string_view bytes, std::string what);
  ModelCell Blank() const;
  ModelCell& At(int column, int row) { return cells_[static_cast<size_t>(row * columns_ + column)]; }

  ModelEntry entry_;
  std::shared_ptr<const ModelTable> table_;
  int columns_ = 0, rows_ = 0;
  bool utf8_ = false;
  std::vector<ModelCell> cells_;
  ModelCell pen_;
  int column_ = 0, row_ = 0;
  bool cursorVisible_ = true, wrapPending_ = false, autowrap_ = false, insert_ = false;
  int bells_ = 0;
  size_t played_ = 0;
  std::vector<ModelFault> faults_;
};

// text without its padding marks ($< digits with '.', '*', '/' >), as a
// terminal is sent it: for comparing expansions with the library's.
std::string Unpadded(const char* text);
