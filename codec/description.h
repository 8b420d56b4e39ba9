// The terminal's description: what the renderer and the restore need to know
// of a terminal, made from its terminfo entry (which the terminal layer
// reads), and a built-in dialect for a terminal without one.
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
  int lines;              // lines: the size of a terminal that reports none; 0 unknown
  int columns;            // cols
};

// An entry as the terminal layer reads it from the database: its flags and
// strings by capability name, and the expansion of a string with one
// parameter.
struct DescEntry {
  int (*flag)(const char* capability);                       // > 0 when set
  int (*number)(const char* capability);                     // < 0 when absent
  const char* (*string)(const char* capability);             // null when absent
  const char* (*expand)(const char* format, int parameter);  // null on failure
};

// The description of a terminal whose entry is loaded: known, and what its
// strings give, each cleaned of padding, a pair of strings kept only whole.
// Without cup, placesCursor is false.
TerminalDescription DescFromEntry(const DescEntry& entry);

// The description of an entry the database holds but refuses (a hardcopy
// terminal): known, and unable to place the cursor.
TerminalDescription DescUnusable();

// The built-in dialect, xterm-compatible, for a terminal without a
// description: no background-colour erase, ED, EL and clear as xterm's,
// autowrap off and on, no cursor hiding.
const TerminalDescription& DescBuiltIn();
