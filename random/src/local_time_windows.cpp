// The stamps' local time on Windows, whose C library reads TZ by rules of
// its own (Europe/Berlin as a zone an hour off UTC, garbage as another):
// a POSIX TZ by its POSIX rules, as the C libraries of POSIX systems read
// it; any other value, or none, gives the system's own zone, which a zone
// database's name stands for there.
#include <windows.h>

#include "local_time.h"
#include "random.h"
#include "zone_rules.h"

namespace {

RndZoneRules rules;
bool byRules = false;

}  // namespace

void RndLocalTimeSetupFrom(const char* value) { byRules = RndReadZoneRules(value, &rules); }

// The library's localtime_r reads the zone itself.
void RndLocalTimeReadZone() {}

bool RndLocalTime(int64_t utc, tm* local) {
  if (byRules) return RndLocalByRules(rules, utc, local);
  // FILETIME counts 100 ns from 1601.
  constexpr int64_t kSecondsFrom1601 = 11644473600;
  if (utc < -kSecondsFrom1601 || utc > INT64_MAX / 10000000 - kSecondsFrom1601) return false;
  ULARGE_INTEGER ticks;
  ticks.QuadPart = static_cast<ULONGLONG>(utc + kSecondsFrom1601) * 10000000ULL;
  FILETIME file{ticks.LowPart, ticks.HighPart};
  SYSTEMTIME universal, system;
  if (!FileTimeToSystemTime(&file, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &system))
    return false;
  *local = tm{};
  local->tm_year = system.wYear - 1900;
  local->tm_mon = system.wMonth - 1;
  local->tm_mday = system.wDay;
  local->tm_hour = system.wHour;
  local->tm_min = system.wMinute;
  local->tm_sec = system.wSecond;
  local->tm_wday = system.wDayOfWeek;
  local->tm_isdst = -1;  // the system does not say
  return true;
}
