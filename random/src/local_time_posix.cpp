// The stamps' local time where the C library reads TZ by the POSIX rules
// and, for a zone's name, from the zone database: its own.
#include <ctime>

#include "local_time.h"
#include "random.h"

namespace {

bool zoneRead = false;

}  // namespace

void RndLocalTimeSetupFrom(const char*) { zoneRead = false; }

void RndLocalTimeReadZone() {
  if (zoneRead) return;
  tzset();
  zoneRead = true;
}

bool RndLocalTime(int64_t utc, tm* local) {
  RndLocalTimeReadZone();
  time_t seconds = static_cast<time_t>(utc);
  return static_cast<int64_t>(seconds) == utc && localtime_r(&seconds, local) != nullptr;
}
