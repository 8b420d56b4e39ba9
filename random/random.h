// The random source: a 32-bit linear congruential generator, its reduction
// to a range, and its seeding from the clock in whole seconds.
#pragma once

#include <cstdint>

struct RndState {
  uint32_t word;  // 1 until the first seeding; arithmetic modulo 2^32
};

// Time-zone settings of the clock reading, written once at start-up.
struct RndZone {
  int32_t secondsWest;  // added to local standard time to give UTC
  bool hasDaylight;     // apply the daylight-saving rule
};

// The local date and time as the platform clock gives it.
struct RndDateTime {
  int year;     // e.g. 1993
  int month;    // 1-12
  int day;      // 1-31
  int hours;
  int minutes;
  int seconds;
};

extern RndState rndState;
extern RndZone rndZone;

// Reads the platform clock; 0 on success. Tests install a fixed clock.
extern int (*rndReadClock)(RndDateTime* now);

// Sets the state to the seed's bit pattern.
void RndSeed(int32_t seed);
// One step; the low 31 bits of the new state, 0 to 2147483647.
int32_t RndNextLong();
// One step; bits 16-30 of the new state, 0 to 32767.
int32_t RndNext();
// 0 without a step for n == 0; otherwise one step reduced to 0..|n|-1.
int32_t RndBelow(int32_t n);
// Seeds with the clock reading, so the sequence changes once a second.
void RndSeedFromClock();
// Seconds since 1970-01-01 00:00:00 UTC, or -1 when unreadable or out of range.
int32_t RndClockSeconds();
// Fills rndZone from the TZ variable; run once at start-up.
void RndZoneSetup();
// Fills rndZone from a TZ value; null means the variable is not set.
void RndZoneSetupFrom(const char* value);
