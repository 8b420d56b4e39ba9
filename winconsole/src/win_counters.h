// A test hook of the console backend: its own count of the calls a run
// made. With PICK6_CONSOLE_WRITES in the environment, the end of the run
// says on standard error the frames drawn, the WriteConsoleOutputW calls
// they made and the keys read, so that the tests under Wine can hold
// a frame to its calls. Without it, nothing is said.
#pragma once

struct WinCounters {
  bool enabled;  // the environment asked for the report
  long frames;   // flushes that wrote cells
  long writes;   // WriteConsoleOutputW calls
  long keys;     // keystrokes read from the console
};

// Zeroes the counts and reads the switch from the environment.
void WinCountersStart(WinCounters* counters);

// Writes the counts to standard error as one line, when enabled.
void WinCountersReport(const WinCounters& counters);
