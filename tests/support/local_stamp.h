// The local time now, to the second, in the form the journal of kept rows
// writes it; for tests that bound a journal line's time by two readings.
#pragma once

#include <ctime>
#include <string>

inline std::string LocalStamp() {
  time_t now = time(nullptr);
  tm local;
  localtime_r(&now, &local);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  return stamp;
}
