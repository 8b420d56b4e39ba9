// What each backend implements: the port that backend/'s run loop drives.
// The loop (backend.h's BackendStart, the device's key source, the flush
// and every way out) is written once over these declarations; a platform's
// folder defines them and CMake links the one of the platform. The loop
// calls them on the main thread, between frames.
#pragma once

#include <cstdint>

#include "device.h"

// The dialogue draws in 80 x 25: a screen smaller than that shows the
// notice instead, and start-up refuses one.
constexpr int kBackendNeededColumns = 80;
constexpr int kBackendNeededRows = 25;

// Bells rung per frame at most: more in one burst can't be told apart.
constexpr int kBackendMaxBells = 16;

// Consecutive failed reads after which input counts as gone and the run
// ends with kExitInputEnded: a persistent error (input closed, or a
// directory) would otherwise fail every read for ever, and the dialogue
// would draw rows without end.
constexpr int kBackendMaxFailedReads = 8;

// ---- Start and the way out

// The screen's name in the refusal of one too small, and in that of a
// --save FILE that is the screen: "a terminal"; and as the notice that
// stands in for the picture names it: "this terminal" (is 70 x 20).
extern const char kPortScreenName[];
extern const char kPortThisScreen[];

// Checks that standard input and output are a screen and keyboard the
// dialogue can run on, changing nothing and writing nothing. Returns null
// with the screen's size in *columns x *rows (the loop refuses one smaller
// than 80 x 25), or what is wrong, which the loop says as "pick6: what".
const char* PortCheck(int* columns, int* rows);

// One change that the port makes to the screen or keyboard for the run,
// and its undo. The loop takes the port's settings in order at start, and
// gives back those taken, last first, on every way out and when a later
// one fails to be taken; so one more setting is one more entry.
struct PortSetting {
  const char* refusal;  // said as "pick6: refusal" when take fails
  bool (*take)();       // true once taken
  void (*giveBack)();   // null: nothing to undo
};

// The port's settings and their count.
extern const PortSetting kPortSettings[];
extern const int kPortSettingCount;

// What the port asks of the loop once its settings are taken.
struct PortGrid {
  int columns;  // the device's grid: the dialogue's 80 x 25, or the screen's size
  int rows;
  bool utf8;  // the bytes PortWait gives are UTF-8 (else code page 437 bytes)
};
PortGrid PortGridOf();

// The screen's size now, after PortWait said that it changed.
void PortSize(int* columns, int* rows);

// ---- Frames and input

// Shows grid, or with notice not null that text (printable ASCII) in place
// of the picture, then rings bells bells (at most kBackendMaxBells).
// Returns false when the screen did not take it all: the port has then
// forgotten what the screen shows, and draws all of it next time.
bool PortDraw(const DeviceScreen& grid, const char* notice, int bells);

// Bytes one wait gives at most.
constexpr int kPortMaxBytes = 256;

// What woke a wait.
struct PortInput {
  bool changed;   // the screen changed size or must be drawn anew; its size is to be read again
  int byteCount;  // bytes typed, for the loop's key decoder
  uint8_t bytes[kPortMaxBytes];
  DeviceKey key;  // a keystroke decoded by the port, typed repeats times (0: none)
  int repeats;
  int endStatus;  // for kPortEnd: the status the run ends with
};

enum PortWaited {
  kPortWoke,       // input, a change, or neither (wait again); see PortInput
  kPortTimedOut,   // timeoutMs passed without input
  kPortFailed,     // the wait or the read failed; it may be tried again
  kPortInputOver,  // end of input: no key can ever come again
  kPortEnd,        // the run is to end (a signal, Ctrl-C) with input->endStatus
};

// Blocks until there is input or a change, or for at most timeoutMs (-1:
// no limit), and says what came in *input (zeroed by the loop).
PortWaited PortWait(int timeoutMs, PortInput* input);

// Ends the process with status, the screen given back and the end hook run
// already: as the platform ends a program (a run ended by a signal dies by
// it; a page's run hands the page its end).
[[noreturn]] void PortExit(int status);

// Where the screen closes with the process and nobody else uses it (a
// console window that was made for the run alone), says so and waits for a
// key, so that what was written there can be read; elsewhere nothing.
void PortHoldScreen();

// ---- For --print and the clock

// Makes standard output take the rows of --print byte for byte, with lines
// that end in LF.
void PortRowsOutput();
// Whether a write to standard output that failed with errno error failed
// because nothing reads it any more: a pipe whose reader closed it.
bool PortReaderGone(int error);
// The time zone that the screen gives, as a TZ value; null for none.
const char* PortTimeZone();
