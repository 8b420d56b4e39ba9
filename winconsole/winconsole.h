// The Windows console behind the device: its visible window as the screen,
// its key events as PC keystrokes, Ctrl-C and the closing of the console,
// and the restore on every way out. Start-up calls WinStart once, before
// ConInit.
#pragma once

// The exit status of Ctrl-C and Ctrl-Break: Windows' own for a program
// ended by them (STATUS_CONTROL_C_EXIT), so that cmd and the callers of
// GetExitCodeProcess see an interrupt as such. Under Wine a Unix parent
// sees its low byte, 58.
constexpr unsigned kWinStatusInterrupt = 0xC000013Au;
// The exit status when the console window is closed: 128 + SIGHUP, the
// status the Linux build ends with when its terminal hangs up.
constexpr int kWinStatusClosed = 129;
// Consecutive failed reads after which input counts as gone and the program
// ends with status 1, as on Linux.
constexpr int kWinMaxFailedReads = 8;

// Checks that standard input and output are a console whose visible window
// is at least 80 x 25, then sets the input mode raw for the whole run
// (processed input kept for Ctrl-C alone, window events on), installs the
// Ctrl-C handler, the exit-time restore and the key source, and sizes the
// grid to the window (at most 255 x 255). Returns 0, or the exit status (2)
// after one line on standard error when the console can't be used; nothing
// is drawn then. The key source draws what changed, then blocks for the
// next key: 0 with it, non-zero for a failed read. While the window is
// smaller than the grid, a one-line notice stands in for the picture and
// keys are dropped; once it is large enough again, or whenever it moves or
// changes size, the picture is drawn anew. Ctrl-C and Ctrl-Break end the
// program with kWinStatusInterrupt, closing the console with
// kWinStatusClosed; the console is restored on each.
// With PICK6_CONSOLE_WRITES in the environment, the restore writes one line
// to standard error: the frames drawn, the WriteConsoleOutputW calls they
// made and the keys delivered.
int WinStart();

// Writes what changed in the grid since the last flush into the console's
// window, and rings its bells. Does nothing before WinStart or after the
// restore.
void WinFlush();

// Flushes, moves the cursor below the picture unless it is at the start of
// a row, and gives the console back as it was found: unread input
// discarded, the input mode and the cursor's size and visibility as saved.
// The screen stays as drawn. Safe to call more than once; runs at exit by
// itself.
void WinRestore();
