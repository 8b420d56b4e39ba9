// The Linux terminal behind the device: raw mode, rendering of the grid,
// key decoding and signals. Start-up calls TermStart once, before ConInit.
#pragma once

// Consecutive failed reads after which input counts as gone and the run
// ends: a persistent error (standard input closed, or a directory) would
// otherwise fail every read for ever, and the dialogue would draw rows
// without end.
constexpr int kTermMaxFailedReads = 8;

// What runs once the terminal is restored, on every way out but a crash,
// just before the process ends: start-up's report of what the run lost.
using TermEndHook = void (*)();

// Checks that standard output is a terminal that can place the cursor
// (read from TERM's description, once; a type the database does not hold
// gets the built-in xterm-compatible dialect) and of at least 80 x 25 (a
// terminal that reports no size takes LINES and COLUMNS, else its entry's
// lines and cols), and that standard input is a terminal it can read.
// Returns 0, or kExitUnusable after one line on standard error; it writes
// nothing to standard output and changes nothing.
int TermCheck();

// Takes the terminal over for the run, after TermCheck (which it runs
// itself if it has not been run): raw mode for the whole run, the signal
// handlers, the exit-time restore and the key source, and the grid sized
// to the terminal (at most 255 x 255). Returns 0, or kExitUnusable after
// one line on standard error. The key source it installs flushes the
// screen, then blocks for the next key: 0 with it, non-zero for a failed
// read. A signal that comes with keys is acted on before them. While the
// terminal is smaller than 80 x 25, a one-line notice stands in for the
// picture and keys are dropped rather than returned; at 80 x 25 or more
// the grid is shown, clipped to the terminal. End of input or a hang-up
// ends the run with kExitInputEnded; SIGINT, SIGTERM, SIGHUP and SIGQUIT
// end it by that signal, raised again once the terminal is restored. On
// each, the terminal is restored and atEnd (if any) runs first.
int TermStart(TermEndHook atEnd);

// Sends what changed in the grid since the last flush, in one write.
// Does nothing before TermStart or after the terminal has been restored.
void TermFlush();

// Flushes, then gives the terminal back as it was found: colours reset,
// cursor visible, autowrap on (in the description's terms where there is
// one), the saved settings (discarding unread input). The screen stays as
// drawn. Safe to call more than once; runs at exit by itself.
void TermRestore();

// Ends the run with status: the terminal restored, then the end hook, then
// the process ends.
[[noreturn]] void TermEnd(int status);
