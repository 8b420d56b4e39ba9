// The random source: a 32-bit linear congruential generator, its reduction
// to a range, and its seeding from the clock in whole seconds, whose time
// zone TZ gives once at start-up.
#pragma once

#include <cstdint>
#include <ctime>

// Sets the generator's state to the seed's bit pattern. The state is 1
// until the first seeding.
void RndSeed(int32_t seed);
// One step; the low 31 bits of the new state, 0 to 2147483647.
int32_t RndNextLong();
// One step; bits 16-30 of the new state, 0 to 32767.
int32_t RndNext();
// 0 without a step for n == 0; otherwise one step reduced to 0..|n|-1.
int32_t RndBelow(int32_t n);
// Seeds with the clock reading, so the sequence changes once a second.
void RndSeedFromClock();

// Sets the clock reading's time zone from the TZ variable, and that of
// RndLocalTime; run once at start-up.
void RndZoneSetup();
// The same from a TZ value; null means the variable is not set.
void RndZoneSetupFrom(const char* value);

// The local date and time at utc seconds since 1970, for the journal's
// stamps, as the zone set up reads it: a POSIX TZ ("EST5EDT",
// "CET-1CEST,M3.5.0,M10.5.0/3") by its POSIX rules on every platform; a
// zone database's name (Europe/Berlin) from the database where there is
// one, and on Windows, where there is none, the system's own zone, as
// without TZ. False where the date does not fit.
bool RndLocalTime(int64_t utc, tm* local);
