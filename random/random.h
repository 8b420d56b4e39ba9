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

void RndSeed(int32_t seed);
int32_t RndNextLong();
int32_t RndNext();
int32_t RndBelow(int32_t n);
void RndSeedFromClock();
int32_t RndClockSeconds();
void RndZoneSetup();
