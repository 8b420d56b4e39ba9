// How pick6 ends: its exit statuses, named once for every layer that ends
// the program, and listed with the same meanings in the manual page.
#pragma once

// The user quit with Q; --help or --version wrote their text; --print
// wrote every row.
constexpr int kExitOk = 0;
// Standard input ended (or failed for good), so no key can come again.
constexpr int kExitInputEnded = 1;
// --help or --version could not write their text.
constexpr int kExitNotWritten = 1;
// Bad usage: a command line that asks for nothing pick6 does; nothing was
// drawn.
constexpr int kExitUsage = 2;
// A terminal or --save FILE that cannot be used; nothing was drawn. The
// manual gives it the status of bad usage.
constexpr int kExitUnusable = 2;
// Picks that did not reach their file: kept rows not saved to the journal,
// or rows that standard output did not take.
constexpr int kExitPicksLost = 3;

// The status of a run ended by signal number, as a shell reports it.
constexpr int ExitForSignal(int number) { return 128 + number; }

// --print whose reader closed the pipe, which is the reader's choice and
// no failure: SIGPIPE's status, as a shell shows a run that SIGPIPE ended
// (where SIGPIPE is ignored, and on Windows, which has none, the run exits
// with it), so that a script sees one status on every platform.
constexpr int kExitReaderGone = ExitForSignal(13);

// On Windows, a run ended by Ctrl-C or Ctrl-Break: the system's own status
// for it (STATUS_CONTROL_C_EXIT), so that cmd and the callers of
// GetExitCodeProcess see an interrupt as such; under Wine a Unix parent
// sees its low byte, 58.
constexpr int kExitConsoleInterrupt = static_cast<int>(0xC000013Au);
// On Windows, a run ended by the closing of its console window: the status
// of SIGHUP on Linux.
constexpr int kExitConsoleClosed = 128 + 1;
