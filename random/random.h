// The random source: a 32-bit linear congruential generator, its reduction
// to a range, and its seeding from the clock in whole seconds, whose time
// zone TZ gives once at start-up.
#pragma once

#include <cstdint>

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

// Sets the clock reading's time zone from the TZ variable; run once at
// start-up.
void RndZoneSetup();
// The same from a TZ value; null means the variable is not set.
void RndZoneSetupFrom(const char* value);
