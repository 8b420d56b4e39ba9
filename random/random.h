// The random source: a 32-bit linear congruential generator, its reduction
// to a range, and its seeding from the clock in whole seconds.
#pragma once

#include <cstdint>

struct RndState {
  uint32_t word;  // 1 until the first seeding; arithmetic modulo 2^32
};

// Exported so that tests can read and set the state a step starts from.
extern RndState rndState;

// Sets the state to the seed's bit pattern.
void RndSeed(int32_t seed);
// One step; the low 31 bits of the new state, 0 to 2147483647.
int32_t RndNextLong();
// One step; bits 16-30 of the new state, 0 to 32767.
int32_t RndNext();
// 0 without a step for n == 0; otherwise one step reduced to 0..|n|-1.
int32_t RndBelow(int32_t n);
// Seeds with the clock reading (clock.h), so the sequence changes once a second.
void RndSeedFromClock();
