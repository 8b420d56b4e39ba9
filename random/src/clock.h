// The clock reading that seeds the generator: seconds since 1970 from the
// local date and time and the time zone that TZ gives at start-up.
#pragma once

#include <cstdint>

// Time-zone settings of the clock reading, written once at start-up.
struct RndZone {
  int32_t secondsWest;  // added to local standard time to give UTC
  bool hasDaylight;     // apply the daylight-saving rule
};

// The local date and time as the platform clock gives it.
struct RndDateTime {
  int year;   // e.g. 1993
  int month;  // 1-12
  int day;    // 1-31
  int hours;
  int minutes;
  int seconds;
};

// Reads the platform clock; 0 on success.
using RndClockReader = int (*)(RndDateTime* now);

// Puts reader in place of the clock in use (the platform's unless a test
// has put its own) and returns that one.
RndClockReader RndSetClockReader(RndClockReader reader);

// The zone as the last set-up left it.
const RndZone& RndZoneSettings();

// Seconds since 1970-01-01 00:00:00 UTC, or -1 when unreadable or out of range.
int32_t RndClockSeconds();
