// The generator, its range reduction and its seeding from the clock.
#include "random.h"

#include <gtest/gtest.h>

#include <array>

#include "clock.h"
#include "scoped_override.h"

namespace {

// From state 1 the step gives 1 * 22695477 + 1 = 22695478. That is below 2^31, so the 31-bit
// output and the whole state word are the same number.
constexpr int32_t kFirstStepFromOne = 22695477 + 1;

int fixedClock(RndDateTime* now) {
  *now = {1993, 12, 5, 14, 30, 0};
  return 0;
}

// Tests assign the generator's globals directly, so each one runs with overrides on them; the
// state starts at 1 for every test.
class RandomTest : public ::testing::Test {
 protected:
  ScopedOverride<RndState> state{rndState, RndState{1}};
  ScopedOverride<int (*)(RndDateTime*)> clock{rndReadClock};
  ScopedOverride<RndZone> zone{rndZone};
};

TEST_F(RandomTest, FirstStepFromTheInitialStateIsMultiplierPlusOne) {
  EXPECT_EQ(RndNextLong(), kFirstStepFromOne);
  EXPECT_EQ(rndState.word, uint32_t{kFirstStepFromOne});
}

TEST_F(RandomTest, StepWrapsModulo2To32AndOutputsTakeTheirBits) {
  RndSeed(-1);
  EXPECT_EQ(rndState.word, 0xFFFFFFFFu);
  // 0xFFFFFFFF * 22695477 + 1 wraps to 2^32 - 22695476.
  const uint32_t next = 0u - 22695476u;
  // The output drops bit 31 but the state keeps it: next is 0xFEA5B1CC, the output 0x7EA5B1CC.
  EXPECT_EQ(RndNextLong(), static_cast<int32_t>(next & 0x7FFFFFFFu));
  EXPECT_EQ(rndState.word, next);

  // The call above moved the state, so seed again to take the same step through RndNext: 0xFEA5
  // masked to 15 bits is 32421.
  RndSeed(-1);
  EXPECT_EQ(RndNext(), static_cast<int32_t>((next >> 16) & 0x7FFFu));
}

TEST_F(RandomTest, RndNextIsBits16To30) {
  RndSeed(0x12345678);
  // Unsigned operands make the product wrap modulo 2^32; in signed arithmetic the overflow would
  // be undefined.
  const uint32_t next = 0x12345678u * 22695477u + 1u;
  EXPECT_EQ(RndNext(), static_cast<int32_t>((next >> 16) & 0x7FFF));
  // Bit 31 of the state never reaches either output.
  for (int i = 0; i < 1000; ++i) {
    int32_t v = RndNext();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
  }
}

TEST_F(RandomTest, BoundZeroReturnsZeroWithoutAStep) {
  EXPECT_EQ(RndBelow(0), 0);
  EXPECT_EQ(rndState.word, 1u);
  EXPECT_EQ(RndNextLong(), kFirstStepFromOne);
}

TEST_F(RandomTest, BoundsOneAndMinusOneGiveZeroButStep) {
  for (int32_t n : {1, -1}) {
    rndState = {1};
    EXPECT_EQ(RndBelow(n), 0) << n;
    // Zero is the only possible result here, yet the draw still uses up a step, unlike bound 0.
    EXPECT_EQ(rndState.word, uint32_t{kFirstStepFromOne}) << n;
  }
}

TEST_F(RandomTest, NegativeBoundAgreesWithItsMagnitude) {
  for (int32_t n : {2, 6, 9, 49, 99, 32768, 2147483647}) {
    for (uint32_t seed : {1u, 7u, 0x80000000u, 0xFFFFFFFFu}) {
      rndState = {seed};
      int32_t positive = RndBelow(n);
      rndState = {seed};
      int32_t negative = RndBelow(-n);
      EXPECT_EQ(positive, negative) << n << " seed " << seed;
      EXPECT_GE(positive, 0);
      EXPECT_LT(positive, n);
    }
  }
}

// INT32_MIN has no positive int32_t counterpart, so it can't join the magnitude test above. Its
// magnitude, 2^31, exceeds every 31-bit output, so reduction changes nothing.
TEST_F(RandomTest, MostNegativeBoundGivesTheStepItself) {
  for (uint32_t seed : {1u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    rndState = {seed};
    int32_t direct = RndNextLong();
    rndState = {seed};
    EXPECT_EQ(RndBelow(INT32_MIN), direct) << seed;
  }
}

TEST_F(RandomTest, WorkedRowsWithSeedOne) {
  struct Case {
    int32_t bound;
    std::array<int32_t, 14> candidates;
    int count;
  };
  const Case cases[] = {
      // Two rows of a 49-number game: repeats are candidates too.
      {49, {2, 2, 15, 2, 6, 5, 34, 33, 25, 3, 19, 40, 36, 20}, 14},
      // A negative bound draws as its magnitude: the row 2,3,4,7,8,9.
      {-9, {8, 7, 2, 4, 3, 9}, 6},
  };
  // The first step, 22695478, leaves remainder 1 by 49 and 7 by 9, so the rows open with 2 and 8.
  // The count keeps the loop off the unused zero slots of the shorter row.
  for (const Case& c : cases) {
    RndSeed(1);
    for (int i = 0; i < c.count; ++i)
      EXPECT_EQ(1 + RndBelow(c.bound), c.candidates[i]) << "bound " << c.bound << " candidate " << i;
  }
}

TEST_F(RandomTest, SeedingTwiceInOneSecondRepeatsTheSequence) {
  rndReadClock = fixedClock;
  rndZone = {0, false};
  RndSeedFromClock();
  const uint32_t seeded = rndState.word;
  EXPECT_EQ(seeded, static_cast<uint32_t>(RndClockSeconds()));
  int32_t first[5];
  for (int32_t& v : first) v = RndBelow(49);
  RndSeedFromClock();
  // The five draws moved the state, so equality here shows that seeding replaces it entirely.
  EXPECT_EQ(rndState.word, seeded);
  for (int32_t v : first) EXPECT_EQ(RndBelow(49), v);
}

TEST_F(RandomTest, UnreadableClockSeedsAllBits) {
  // A nonzero return reports failure; the reading is then -1, which as an unsigned word has every
  // bit set.
  rndReadClock = [](RndDateTime*) { return 1; };
  RndSeedFromClock();
  EXPECT_EQ(rndState.word, 0xFFFFFFFFu);
}

}  // namespace
