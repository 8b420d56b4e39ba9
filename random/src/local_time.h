// The local time of the journal's stamps, by the platform (local_time_*.cpp).
#pragma once

// Takes the zone of the stamps from a TZ value (null: TZ is not set), once
// at start-up, beside the clock reading's zone.
void RndLocalTimeSetupFrom(const char* value);

// Has the C library read the zone set up, before its localtime_r: where it
// reads it itself (POSIX's tzset, the zone database's file without TZ),
// that waits for the first local time asked for, which no screen before
// the picks needs.
void RndLocalTimeReadZone();
