// The face of the backend beneath the device: whatever shows the grid and
// supplies the keys (the Linux terminal, the Windows console, a browser's
// page). Start-up sees only this. The run loop behind it is written once,
// here, over the port that each backend implements (port/backend_port.h).
#pragma once

// Checks that standard input and output are a screen and keyboard the
// dialogue can run on, of at least 80 x 25. Returns 0, or kExitUnusable
// after one line on standard error; it writes nothing to standard output
// and changes nothing.
int BackendCheck();

// What runs once the screen is given back, on every way out but a crash,
// just before the process ends: start-up's report of what the run lost.
using BackendEndHook = void (*)();

// Takes the screen and keyboard over for the run, after BackendCheck (which
// it runs itself if it has not been run), and sizes the device's grid.
// Returns 0, or kExitUnusable after one line on standard error, with
// everything it took given back. The key source it attaches to the device
// flushes the picture, then blocks for the next key: 0 with it, non-zero
// for a failed read. While the screen is smaller than 80 x 25 the notice
// stands in for the picture and keys are dropped rather than returned.
// Input that is over, kBackendMaxFailedReads failed reads in a row, an
// interrupt or a hang-up end the run as BackendEnd does, atEnd (if any)
// run once the screen is given back.
int BackendStart(BackendEndHook atEnd);

// Gives the screen and keyboard back as they were found, the last picture
// flushed first: colours reset, cursor visible, input settings restored.
// Where the picture is drawn on the user's own screen (a terminal) it stays
// as drawn; a backend that draws on a screen of its own (the Windows
// console's buffer) gives the user's back, with the sign-off carried into
// it. Safe to call more than once; runs at exit by itself.
void BackendRestore();

// Ends the run with status: the screen given back, then the end hook, then
// the process ends as the platform ends it.
[[noreturn]] void BackendEnd(int status);

// Makes standard output take the rows of --print byte for byte, with lines
// that end in LF.
void BackendRowsOutput();

// The screen's name, as "it is a terminal" names it: "a terminal", "a
// console window".
const char* BackendScreenName();

// Before the process ends by returning from start-up: where the screen
// closes with the process and nobody else uses it (a console window made
// for the run alone, as a double-click makes one), says so and waits for a
// key, so that what was written there can be read. BackendEnd does the
// same, but for a run ended by Ctrl-C or by the window's closing.
void BackendHoldScreen();

// Whether a write to standard output that failed with errno error failed
// because nothing reads it any more: a pipe whose reader closed it.
bool BackendReaderGone(int error);

// The time zone that the screen gives, as a TZ value (the environment's,
// or a page's ?TZ=); null for none.
const char* BackendTimeZone();
