// The clock reading that seeds the generator: seconds since 1970 from the
// local date and time and the time zone that TZ gives at start-up.
#pragma once

#include <cstdint>

// Time-zone settings of the clock reading, written once at start-up.
struct RndZone {
  int32_t secondsWest;  // added to local standard time to give UTC
  bool hasDaylight;     // apply the daylight-saving rule
  // TZ is set: the local date and time are the UTC clock's in this zone,
  // so that every platform gives the same reading for the same TZ and
  // second. Unset, they are the platform's own local time (on Windows, its
  // zone as GetTimeZoneInformation gives it, which the C library reads).
  bool fromTz;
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

// The local date and time in the zone at utc seconds since 1970: standard
// time, or daylight time where the zone's daylight-saving rule holds for
// the local clock both as it reads before the change and after it (so the
// clock moves from 01:59:59 to 03:00:00 in spring, and repeats 01:00 to
// 01:59 in autumn). 0, or non-zero for a year outside what the count of
// days holds.
int RndLocalFromUtc(int64_t utc, RndDateTime* local);

// Puts reader in place of the UTC clock in use (time()) and returns that one.
using RndUtcReader = int64_t (*)();
RndUtcReader RndSetUtcReader(RndUtcReader reader);
