// The Linux terminal behind the device: raw mode, rendering of the grid,
// key decoding and signals. Start-up calls TermStart once, before ConInit.
#pragma once

// Consecutive failed reads after which input counts as gone and the program
// ends with status 1: a persistent error (standard input closed, or a
// directory) would otherwise fail every read for ever, and the dialogue
// would draw rows without end.
constexpr int kTermMaxFailedReads = 8;

// Checks that standard output is a terminal that can place the cursor
// (read from TERM's description, once; a type the database does not hold
// gets the built-in xterm-compatible dialect) and of at least 80 x 25,
// then sets raw mode for the whole run, installs the signal handlers, the
// exit-time restore and the key source, and sizes the grid to the terminal
// (at most 255 x 255). Returns 0, or the exit status (2) after one line on
// standard error when the terminal can't be used; nothing is written to
// standard output then. The key source it installs flushes the screen,
// then blocks for the next key: 0 with it, non-zero for a failed read.
// While the terminal is smaller than the grid, a one-line notice stands in
// for the picture and keys are dropped rather than returned; once it is
// large enough again, the picture is repainted. End of input or a hang-up
// ends the program with status 1; SIGINT, SIGTERM, SIGHUP and SIGQUIT
// with 128 + the signal; the terminal is restored on each.
int TermStart();

// Sends what changed in the grid since the last flush, in one write.
// Does nothing before TermStart or after the terminal has been restored.
void TermFlush();

// Flushes, then gives the terminal back as it was found: colours reset,
// cursor visible, autowrap on (in the description's terms where there is
// one), the saved settings (discarding unread input). The screen stays as
// drawn. Safe to call more than once; runs at exit by itself.
void TermRestore();
