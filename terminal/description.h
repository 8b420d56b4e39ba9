// The terminal's description: what the renderer and the restore need to know
// of the terminal named by TERM, read once from the terminfo database with
// the low-level terminfo routines, and a built-in dialect for a name the
// database does not hold.
#pragma once

#include <cstdint>

// Room for one capability string; a longer one counts as absent.
constexpr int kDescMaxString = 32;

// One capability string with its padding ($<...>) taken out, ready to send.
struct DescString {
  uint8_t size;  // 0: the terminal lacks it
  char bytes[kDescMaxString];
};

struct TerminalDescription {
  bool known;            // read from the database; false: the built-in dialect
  bool placesCursor;     // cup: without it no picture can be drawn
  bool erasesInColour;   // bce: erased cells take the current background
  bool autowrap;         // am: writing the last column may move the cursor on
  bool wrapDeferred;     // xenl: after the last column the cursor waits there
  DescString clear;      // clear: cursor home, whole screen erased
  DescString eraseDown;  // ed: from the cursor to the end of the screen
  DescString eraseLine;  // el: from the cursor to the end of its line
  // ech, as eraseCellsBefore + count in decimal + eraseCellsAfter; the
  // terminal has it when eraseCellsBefore is set.
  DescString eraseCellsBefore;
  DescString eraseCellsAfter;
  DescString wrapOff;     // rmam, kept only with smam
  DescString wrapOn;      // smam, kept only with rmam
  DescString cursorHide;  // civis, kept only with cnorm
  DescString cursorShow;  // cnorm, kept only with civis
};

// What a look-up of a name in the database found.
enum DescLookup {
  kDescFound,     // loaded: the capability calls answer for it
  kDescUnusable,  // held, but refused by the library (a hardcopy terminal)
  kDescMissing,   // not held, or no database at all
};

// The terminfo routines, through function pointers so that a test can feed
// names and capabilities without a database.
struct DescCalls {
  DescLookup (*load)(const char* name);                      // setupterm, printing nothing
  int (*flag)(const char* capability);                       // tigetflag: > 0 when set
  const char* (*string)(const char* capability);             // tigetstr; null when absent
  const char* (*expand)(const char* format, int parameter);  // tiparm; null on failure
  void (*unload)();                                          // frees what load set up
};

// The ncurses routines unless a test has put its own in place.
extern DescCalls descCalls;

// The description of terminal type name (null or empty: TERM unset). A name
// the database does not hold gives the built-in dialect; one it holds but
// the library refuses, or one without cup, gives placesCursor false. Reads
// the database at most once and keeps nothing of the library loaded.
TerminalDescription DescRead(const char* name);

// The built-in dialect, xterm-compatible, for a terminal without a
// description: no background-colour erase, ED, EL and clear as xterm's,
// autowrap off and on, no cursor hiding.
const TerminalDescription& DescBuiltIn();
