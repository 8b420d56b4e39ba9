// The stamps' local time where the C library reads TZ by the POSIX rules
// and, for a zone's name, from the zone database: its own.
#include <ctime>

#include "local_time.h"
#include "random.h"

void RndLocalTimeSetupFrom(const char*) { tzset(); }

bool RndLocalTime(int64_t utc, tm* local) {
  time_t seconds = static_cast<time_t>(utc);
  return static_cast<int64_t>(seconds) == utc && localtime_r(&seconds, local) != nullptr;
}
