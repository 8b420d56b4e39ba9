// The Windows console behind the device: its visible window as the screen,
// its key events as PC keystrokes, Ctrl-C and the closing of the console,
// and the restore on every way out. Start-up calls WinCheck, then WinStart
// once, before ConInit.
#pragma once

// Consecutive failed reads after which input counts as gone and the run
// ends with kExitInputEnded, as on Linux.
constexpr int kWinMaxFailedReads = 8;

// What runs once the console is restored, on every way out, just before the
// process ends: start-up's report of what the run lost.
using WinEndHook = void (*)();

// Checks that standard input and output are a console whose visible window
// is at least 80 x 25. Returns 0, or kExitUnusable after one line on
// standard error; it draws nothing and changes nothing.
int WinCheck();

// Takes the console over for the run, after WinCheck (which it runs itself
// if it has not been run): the input mode raw for the whole run (processed
// input kept for Ctrl-C alone, window events on), the Ctrl-C handler, the
// exit-time restore and the key source, and the grid sized to the window
// (at most 255 x 255). Returns 0, or kExitUnusable after one line on
// standard error. The key source draws what changed, then blocks for the
// next key: 0 with it, non-zero for a failed read. While the window is
// smaller than 80 x 25, a one-line notice stands in for the picture and
// keys are dropped; once it is large enough again, or whenever it moves or
// changes size, the picture is drawn anew. Ctrl-C and Ctrl-Break end the
// run with kExitConsoleInterrupt, the console's closing with
// kExitConsoleClosed; the console is restored and atEnd runs on each. With
// PICK6_CONSOLE_WRITES in the environment, the restore writes one line to
// standard error: the frames drawn, the WriteConsoleOutputW calls they made
// and the keys delivered.
int WinStart(WinEndHook atEnd);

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

// Ends the run with status: the console restored, then the end hook, then
// the process ends.
[[noreturn]] void WinEnd(int status);
