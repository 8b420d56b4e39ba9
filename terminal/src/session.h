// The one terminal the process runs on, as the terminal layer's files share
// it: terminal.cpp takes it over and gives it back, key_source.cpp reads
// the keys and acts on the signals meanwhile.
#pragma once

#include <termios.h>

#include <cstddef>

#include "backend.h"
#include "description.h"
#include "render.h"

struct TermSession {
  bool active;  // raw mode is set and not yet restored
  // The run is ending by a signal: no write waits for the terminal any more.
  bool endingBySignal;
  int output;     // the terminal's descriptor that the picture goes to
  bool utf8;      // the locale's character set is UTF-8
  termios saved;  // the settings found at start, put back on the way out
  int columns;    // the terminal's current size
  int rows;
  TerminalDescription description;  // read once at start
  // What gives the terminal back whatever it shows, made at start so that
  // the crash handler only writes it.
  char* restore;
  size_t restoreSize;
  bool noticeShown;  // the notice for a too small terminal is up, at the current size
};

// The session of this process.
TermSession& TermSessionState();

// Raw mode for the whole run: nothing is echoed between reads, each key
// comes at once, signals stay. False when the terminal refuses it.
bool TermEnterRawMode();
// The restore bytes written and the saved settings put back, also when the
// process is in the background.
void TermLeaveRawMode();
// Reads the terminal's size again and forgets what it shows, so that the
// next flush repaints it all (after a resize or a return from a stop).
void TermRepaintAll();
// Gives the shell a fresh line below the picture.
void TermMoveBelowPicture();
// Whether the terminal is smaller than the dialogue's 80 x 25, so that the
// notice stands in for the picture.
bool TermTooSmall();
// Ends the run as signal number would: the terminal restored, the end hook
// run, then death by that signal, so that a calling shell or loop sees it.
[[noreturn]] void TermEndBySignal(int number);

// The device's key source (key_source.cpp): flushes the screen before
// blocking, then waits for the next decoded key; 0 with it, non-zero for a
// failed read. Ends the run when input is over or a signal says so.
int TermReadKey(DeviceKey* key);
// Starts the key source's decoding afresh.
void TermKeysStart(bool utf8);
