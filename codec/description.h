// The terminal's description: what the renderer and the restore need to know
// of a terminal, made from its terminfo entry (which the terminal layer
// reads), and a built-in dialect for a terminal without one. The entry's
// strings are kept as it gives them, of any length. Those that take
// parameters (the cursor moves, the erases and insertions by count, the
// colours) are expanded by the codec itself: the colours once, when the
// description is made, the others by the renderer as it needs them. All
// others are sent as they stand, their padding left out, as curses sends
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The longest cursor move the renderer weighs at least; an entry whose cup
// is longer raises it (moveLimit). It bounds what a frame takes per cell.
constexpr int kDescMaxMove = 256;

// One of the description's strings: a slice of the description's text,
// where its bytes lie.
struct DescSlice {
  uint32_t offset;
  uint32_t size;  // 0: the terminal lacks it
  // The plain SGR it holds (ESC [ digits and semicolons m), which may be
  // joined to another such: at sgrAt, sgrSize bytes long; 0: none. What
  // else it holds only designates or shifts character sets, which an SGR
  // may go before or after.
  uint16_t sgrAt;
  uint16_t sgrSize;
};

// The capabilities the renderer and the restore use (DescCapabilityName
// gives each one's terminfo name). Those before kDescFirstFixed take
// parameters.
enum DescCapability {
  kDescCup,    // cursor to (%p1 row, %p2 column)
  kDescHpa,    // cursor to column %p1
  kDescVpa,    // cursor to row %p1
  kDescCuf,    // %p1 columns right
  kDescCub,    // left
  kDescCuu,    // %p1 rows up
  kDescCud,    // down
  kDescEch,    // erase %p1 cells from the cursor
  kDescIch,    // insert %p1 blanks at the cursor
  kDescSetaf,  // foreground colour %p1 (ANSI numbers, or RGB values)
  kDescSetab,  // background colour %p1
  kDescCr,
  kDescHome,
  kDescRi,  // reverse index: one row up
  kDescInd,
  kDescCuf1,
  kDescCub1,
  kDescCuu1,
  kDescCud1,
  kDescSgr0,  // every attribute off
  kDescOp,    // the default colours
  kDescBold,
  kDescBlink,
  kDescEl,
  kDescEd,
  kDescClear,
  kDescRmam,  // autowrap off; these pairs are sent only whole
  kDescSmam,
  kDescCivis,  // cursor hidden
  kDescCnorm,
  kDescSmir,  // insert mode
  kDescRmir,
  kDescIch1,  // insert one blank
  kDescCapabilities
};
constexpr int kDescFirstFixed = kDescCr;

// How the terminal is told its colours.
enum DescColours {
  kDescNoColours,       // none: everything in the terminal's own colours
  kDescEightColours,    // setaf/setab 0-7, bright foregrounds as bold
  kDescSixteenColours,  // setaf 0-15, or the sixteen as RGB values
};

struct TerminalDescription {
  bool known;           // read from the database; false: the built-in dialect
  bool placesCursor;    // cup: without it no picture can be drawn
  bool erasesInColour;  // bce: erased cells take the current background
  bool autowrap;        // am: writing the last column may move the cursor on
  bool wrapDeferred;    // xenl: after the last column the cursor waits there
  int colors;           // colors; 0 absent
  int lines;            // lines: the size of a terminal that reports none; 0 unknown
  int columns;          // cols
  bool directColour;    // the colours go as RGB values (DescFromEntry says when)
  // The terminal takes xterm's private modes for its keyboard (the entry's
  // smm, meta mode, is xterm's mode 1034), so that the run can ask it to
  // send Escape for Alt (RenderKeyboardAsk).
  bool metaSendsEscape;
  DescSlice formats[kDescCapabilities];  // as the entry gives them, each followed by a NUL

  // Prepared from the above, by DescFromEntry:
  // the capabilities without parameters as they stand, padding left out
  // (those with, empty); a pair (rmam and smam, civis and cnorm, smir and
  // rmir) only whole.
  DescSlice sent[kDescCapabilities];
  DescColours colours;
  // setaf of the sixteen text-mode colours (0-7 with eight colours), by
  // their ANSI numbers: the number itself, or with direct colour the
  // colour's RGB value in the PC's palette.
  DescSlice foreground[16];
  DescSlice background[8];  // setab, likewise
  bool lineFeedDown;        // LF moves the cursor down: the entry's cud1 or ind is LF
  bool sgr0ResetsColours;   // sgr0 holds ECMA-48's reset (SGR 0), which also gives the default colours
  // The bits of a TextAttribute the terminal can show: all with sixteen
  // colours and blink, none without colours.
  uint8_t shownBits;
  size_t longest;  // the longest of the strings prepared above
  // The longest cursor move the renderer weighs: kDescMaxMove, or twice
  // cup's expansion at the home position where that is more.
  int moveLimit;
  uint32_t id;       // tells this description (and its copies) from every other made
  std::string text;  // the bytes of every string above
};

// The bytes of one of the description's strings.
inline std::string_view DescBytes(const TerminalDescription& terminal, const DescSlice& text) {
  return std::string_view(terminal.text.data() + text.offset, text.size);
}

// The NUL-terminated format of a capability, "" where the entry lacks it.
inline const char* DescFormatText(const TerminalDescription& terminal, int capability) {
  const DescSlice& format = terminal.formats[capability];
  return format.size > 0 ? terminal.text.c_str() + format.offset : "";
}

// The terminfo name of a capability ("cup", "sgr0", ...).
const char* DescCapabilityName(DescCapability capability);

// An entry as the terminal layer reads it from the database: its flags,
// numbers and strings by capability name; and what the environment says
// of the colours the terminal takes.
struct DescEntry {
  int (*flag)(const char* capability);            // > 0 when set
  int (*number)(const char* capability);          // < 0 when absent
  const char* (*string)(const char* capability);  // null when absent
  const char* colourTerm = nullptr;               // COLORTERM; null where it is not set
};

// The description of a terminal whose entry is loaded: known, its flags,
// numbers and strings, and the forms prepared from them. The colours count
// as absent unless setaf and setab expand for all that are used; without
// cup (or one that fails at the home position) placesCursor is false. No
// expansion is longer than the database's limit on a whole entry.
// The colours are direct, the PC palette's RGB values (blue #0000AA,
// bright white #FFFFFF), where setaf and setab expand for them and
// - the entry's setaf takes RGB values: the RGB flag, or 2^24 colours with
//   a setaf that makes ECMA-48's direct colour (38;2 or 38:2); a value
//   such a setaf sends as a palette number of its own (xterm-direct's
//   0-7) goes in the form it gives the others; or
// - the entry has the Tc flag, or COLORTERM is "truecolor" or "24bit" and
//   setaf and setab are xterm's (ESC [ 3n m and ESC [ 4n m for the first
//   eight): the colours go as ECMA-48's ESC [ 38;2;r;g;b m and
//   ESC [ 48;2;r;g;b m.
// metaSendsEscape is set where the entry's smm is xterm's ESC [ ? 1034 h.
TerminalDescription DescFromEntry(const DescEntry& entry);

// The description of an entry the database holds but refuses (a hardcopy
// terminal): known, and unable to place the cursor.
TerminalDescription DescUnusable();

// The built-in dialect, xterm-compatible, for a terminal without a
// description: an entry of xterm's own strings (cup, home, hpa, vpa, the
// relative moves, sixteen colours, sgr0, op, bold, blink, el, ed, clear),
// with am and xenl, no bce and no cursor hiding. Made on the first call.
const TerminalDescription& DescBuiltIn();

// Makes terminal one without colours: everything drawn in the terminal's
// own colours, as for a user who asks for no colour.
void DescDropColours(TerminalDescription* terminal);
