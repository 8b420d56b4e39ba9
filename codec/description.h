// The terminal's description: what the renderer and the restore need to know
// of a terminal, made from its terminfo entry (which the terminal layer
// reads), and a built-in dialect for a terminal without one. The entry's
// strings are kept as it gives them and expanded by the codec itself: those
// without parameters, and the colours, once, when the description is made;
// the cursor moves and erases by the renderer, as it needs them.
#pragma once

#include <cstdint>

// Room for one capability string as the entry gives it (xterm-256color's
// setaf takes 62 bytes) and its NUL; a longer one counts as absent.
constexpr int kDescMaxFormat = 128;

// Room for one string ready to send; a longer expansion counts as absent.
constexpr int kDescMaxString = 32;

// A capability string as the entry gives it: parametrised, padded.
struct DescFormat {
  uint8_t size;               // 0: the entry lacks it
  char text[kDescMaxFormat];  // NUL-terminated
};

// A capability expanded, its padding ($<...>) taken out, ready to send.
struct DescString {
  uint8_t size;  // 0: the terminal lacks it
  bool sgr;      // exactly ESC [ parameters m: it may be joined to another such
  char bytes[kDescMaxString];
};

// The capabilities the renderer and the restore use (DescCapabilityName
// gives each one's terminfo name). Those up to kDescFirstFixed take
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
  kDescSetaf,  // foreground colour %p1 (ANSI numbers)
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
  kDescSixteenColours,  // setaf 0-15
};

struct TerminalDescription {
  bool known;                             // read from the database; false: the built-in dialect
  bool placesCursor;                      // cup: without it no picture can be drawn
  bool erasesInColour;                    // bce: erased cells take the current background
  bool autowrap;                          // am: writing the last column may move the cursor on
  bool wrapDeferred;                      // xenl: after the last column the cursor waits there
  int colors;                             // colors; 0 absent
  int lines;                              // lines: the size of a terminal that reports none; 0 unknown
  int columns;                            // cols
  DescFormat formats[kDescCapabilities];  // as the entry gives them

  // Prepared from the above, by DescFromEntry:
  // the capabilities without parameters expanded (those with, empty); a
  // pair (rmam and smam, civis and cnorm, smir and rmir) only whole.
  DescString sent[kDescCapabilities];
  DescColours colours;
  DescString foreground[16];  // setaf of the ANSI colours (0-7 with eight colours)
  DescString background[8];   // setab
  bool lineFeedDown;          // LF moves the cursor down: the entry's cud1 or ind is LF
  // The bits of a TextAttribute the terminal can show: all with sixteen
  // colours and blink, none without colours.
  uint8_t shownBits;
};

// The terminfo name of a capability ("cup", "sgr0", ...).
const char* DescCapabilityName(DescCapability capability);

// An entry as the terminal layer reads it from the database: its flags,
// numbers and strings by capability name.
struct DescEntry {
  int (*flag)(const char* capability);            // > 0 when set
  int (*number)(const char* capability);          // < 0 when absent
  const char* (*string)(const char* capability);  // null when absent
};

// The description of a terminal whose entry is loaded: known, its flags,
// numbers and strings, and the forms prepared from them. A string that
// fails to expand, or expands to more than kDescMaxString, counts as
// absent; so do the colours unless setaf and setab give all that are
// used; without cup (or one that fails at the home position) placesCursor
// is false.
TerminalDescription DescFromEntry(const DescEntry& entry);

// The description of an entry the database holds but refuses (a hardcopy
// terminal): known, and unable to place the cursor.
TerminalDescription DescUnusable();

// The built-in dialect, xterm-compatible, for a terminal without a
// description: an entry of xterm's own strings (cup, home, hpa, vpa, the
// relative moves, sixteen colours, sgr0, op, bold, blink, el, ed, clear,
// rmam and smam), with am and xenl, no bce and no cursor hiding.
const TerminalDescription& DescBuiltIn();
