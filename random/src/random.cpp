// The generator and its range reduction.
#include "random.h"

#include "clock.h"

namespace {

// The generator's one state word; arithmetic on it is modulo 2^32.
uint32_t state = 1;

constexpr uint32_t kMultiplier = 22695477u;
constexpr uint32_t kIncrement = 1u;

// Unsigned arithmetic wraps modulo 2^32 by definition, which is the recurrence.
uint32_t Step() {
  state = state * kMultiplier + kIncrement;
  return state;
}

}  // namespace

void RndSeed(int32_t seed) { state = static_cast<uint32_t>(seed); }

int32_t RndNextLong() { return static_cast<int32_t>(Step() & 0x7FFFFFFFu); }

int32_t RndNext() { return static_cast<int32_t>((Step() >> 16) & 0x7FFFu); }

int32_t RndBelow(int32_t n) {
  if (n == 0) return 0;
  // In 64 bits every bound, the most negative included, divides safely; the
  // remainder takes the sign of v, which is never negative.
  int64_t v = RndNextLong();
  return static_cast<int32_t>(v % static_cast<int64_t>(n));
}

void RndSeedFromClock() { RndSeed(RndClockSeconds()); }
