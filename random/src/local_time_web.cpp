// The stamps' local time in a browser, whose C library takes the browser's
// own zone whatever TZ says, in a 32-bit time_t that wraps after 2038: a
// POSIX TZ (the page's ?TZ=, or the browser's offset the page gives) by its
// POSIX rules, as the C libraries of POSIX systems read it; any other
// value, or none, gives the browser's own zone, from the page's clock.
#include <emscripten/emscripten.h>

#include "local_time.h"
#include "random.h"
#include "zone_rules.h"

namespace {

RndZoneRules rules;
bool byRules = false;

}  // namespace

// The browser's local date and time at utc seconds since 1970, into fields:
// year, month 0-11, day, hours, minutes, seconds, weekday (Sunday 0), day
// of the year (0-365). 0 where the browser's dates do not reach it.
EM_JS(int, WebLocalTime, (double utc, int* fields), {
  const date = new Date(utc * 1000);
  const year = date.getFullYear();
  if (!Number.isFinite(year)) return 0;
  const dayOfYear = Math.round((new Date(year, date.getMonth(), date.getDate()) - new Date(year, 0, 1)) / 86400000);
  const values = [
    year, date.getMonth(), date.getDate(), date.getHours(), date.getMinutes(), date.getSeconds(), date.getDay(),
    dayOfYear
  ];
  for (let i = 0; i < values.length; ++i) HEAP32[(fields >> 2) + i] = values[i];
  return 1;
});

void RndLocalTimeSetupFrom(const char* value) { byRules = RndReadZoneRules(value, &rules); }

// The library's localtime_r reads the zone itself.
void RndLocalTimeReadZone() {}

bool RndLocalTime(int64_t utc, tm* local) {
  if (byRules) return RndLocalByRules(rules, utc, local);
  int fields[8];
  if (WebLocalTime(static_cast<double>(utc), fields) == 0) return false;
  *local = tm{};
  local->tm_year = fields[0] - 1900;
  local->tm_mon = fields[1];
  local->tm_mday = fields[2];
  local->tm_hour = fields[3];
  local->tm_min = fields[4];
  local->tm_sec = fields[5];
  local->tm_wday = fields[6];
  local->tm_yday = fields[7];
  local->tm_isdst = -1;  // the browser does not say
  return true;
}
