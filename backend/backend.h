// The face of the backend beneath the device: whatever shows the grid and
// supplies the keys (the Linux terminal, the Windows console, a browser's
// terminal widget). Start-up sees only this. Each backend is one folder that
// implements the functions declared under "Implemented by each backend";
// CMake links the one of the platform. The policy that they all share is
// written once, under "Shared by every backend".
#pragma once

#include <cstddef>

// ---- Shared by every backend

// The dialogue draws in 80 x 25: a screen smaller than that shows the
// notice instead, and start-up refuses one.
constexpr int kBackendNeededColumns = 80;
constexpr int kBackendNeededRows = 25;

// Consecutive failed reads after which input counts as gone and the run
// ends with kExitInputEnded: a persistent error (input closed, or a
// directory) would otherwise fail every read for ever, and the dialogue
// would draw rows without end.
constexpr int kBackendMaxFailedReads = 8;

// Bells rung per frame at most: more in one burst can't be told apart.
constexpr int kBackendMaxBells = 16;

// Room for the notice, its terminating zero included.
constexpr size_t kBackendNoticeMax = 96;

// Whether a screen of columns x rows is too small for the dialogue.
bool BackendTooSmall(int columns, int rows);

// Writes the notice that stands in for the picture on a screen of columns x
// rows that is too small, and returns its length.
int BackendNotice(char (&out)[kBackendNoticeMax], int columns, int rows);

// The bells of a frame, capped at kBackendMaxBells.
int BackendBells(int rung);

// Says on standard error why the run cannot start, as "pick6: message",
// and returns kExitUnusable for start-up to end with.
int BackendRefuse(const char* message);

// The same for a screen that is too small: what names the screen ("a
// terminal", "a console window"), columns x rows what it is.
int BackendRefuseSize(const char* what, int columns, int rows);

// What runs once the screen is given back, on every way out but a crash,
// just before the process ends: start-up's report of what the run lost.
using BackendEndHook = void (*)();

// Keeps start-up's end hook (BackendStart's atEnd) for BackendRunEndHook.
void BackendKeepEndHook(BackendEndHook atEnd);
// Runs the hook kept, once only, should the hook itself end the run.
void BackendRunEndHook();

// Counts a failed read in *failedReads; true once there have been
// kBackendMaxFailedReads in a row, when the run is to end. A read that
// succeeds sets the count back to 0.
bool BackendReadFailed(int* failedReads);

// ---- Implemented by each backend

// Gives start-up the command line as UTF-8 (Windows reads its own,
// UTF-16, in place of the narrow one); elsewhere leaves it as it is.
void BackendArguments(int* argc, char*** argv);

// Makes standard output take the rows of --print byte for byte, with lines
// that end in LF.
void BackendRowsOutput();

// Whether a write to standard output that failed with errno error failed
// because nothing reads it any more: a pipe whose reader closed it.
bool BackendReaderGone(int error);

// Checks that standard input and output are a screen and keyboard the
// dialogue can run on, of at least 80 x 25. Returns 0, or kExitUnusable
// after one line on standard error; it writes nothing to standard output
// and changes nothing.
int BackendCheck();

// Takes the screen and keyboard over for the run, after BackendCheck (which
// it runs itself if it has not been run), and sizes the device's grid: to
// the screen, or to the dialogue's 80 x 25 where the backend keeps the rest
// of the screen blank. Returns 0, or kExitUnusable after one line on standard error. The
// key source it attaches to the device flushes the picture, then blocks for
// the next key: 0 with it, non-zero for a failed read. While the screen is
// smaller than 80 x 25 the notice stands in for the picture and keys are
// dropped rather than returned. End of input, an interrupt or a hang-up
// end the run, with the screen given back and atEnd (if any) run first.
int BackendStart(BackendEndHook atEnd);

// Sends what changed in the grid since the last flush. Does nothing before
// BackendStart or after the screen has been given back.
void BackendFlush();

// Gives the screen and keyboard back as they were found: colours reset,
// cursor visible, input settings restored. Where the picture is drawn on
// the user's own screen (a terminal) it is flushed first and stays as
// drawn; a backend that draws on a screen of its own (the Windows
// console's buffer) gives the user's back, with the sign-off carried into
// it. Safe to call more than once; runs at exit by itself.
void BackendRestore();

// Ends the run with status: the screen given back, then the end hook, then
// the process ends.
[[noreturn]] void BackendEnd(int status);
