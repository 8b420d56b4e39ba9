// A POSIX time zone as TZ gives one, "std offset [dst [offset]
// [,start[/time],end[/time]]]" ("EST5EDT", "CET-1CEST,M3.5.0,M10.5.0/3"),
// and the local time it makes of a UTC second: for the journal's stamps on
// a platform whose C library reads TZ by rules of its own.
#pragma once

#include <cstdint>
#include <ctime>

// The day a change of time falls on, and its time.
struct RndZoneChange {
  char form;     // 'J': Julian day 1-365, no February 29; 'D': day 0-365; 'M': month, week, weekday
  int day;       // J and D: the day; M: the weekday, 0 Sunday
  int month;     // M: 1-12
  int week;      // M: 1-5, 5 the last
  int32_t time;  // seconds after the day's local midnight, -167 to 167 hours
};

struct RndZoneRules {
  int32_t standardWest;  // seconds added to standard time to give UTC
  bool daylight;         // a daylight name follows
  int32_t daylightWest;  // likewise in daylight time: an hour less unless given
  RndZoneChange start;   // into daylight time, in standard time
  RndZoneChange end;     // back, in daylight time
};

// Reads value as a POSIX TZ into rules: a name of three letters or more (or
// any in <...>), an offset of [+-]hh[:mm[:ss]] hours west of UTC, and
// where a daylight name follows, its offset and the two changes (without
// them, the United States' of 2007 on: M3.2.0,M11.1.0, at 02:00). "UTC"
// and "GMT" alone are UTC. False for anything else: a name only a zone
// database knows (Europe/Berlin, :Europe/Berlin), or no zone at all.
bool RndReadZoneRules(const char* value, RndZoneRules* rules);

// The local date and time at utc seconds since 1970 under rules, as
// localtime fills a tm (tm_isdst, tm_wday and tm_yday too). False where the
// year does not fit a tm.
bool RndLocalByRules(const RndZoneRules& rules, int64_t utc, tm* local);
