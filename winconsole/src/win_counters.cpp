// The counts' switch and report.
#include "win_counters.h"

#include <cstdio>
#include <cstdlib>

// The variable's presence alone is the switch, so setting it to 0 also turns the report on.
void WinCountersStart(WinCounters* counters) {
  *counters = WinCounters{std::getenv("PICK6_CONSOLE_WRITES") != nullptr, 0, 0, 0};
}

void WinCountersReport(const WinCounters& counters) {
  // The console code counts regardless; only the report depends on the switch.
  if (!counters.enabled) return;
  std::fprintf(stderr, "pick6: %ld frames, %ld WriteConsoleOutputW calls, %ld keys\n", counters.frames, counters.writes,
               counters.keys);
}
