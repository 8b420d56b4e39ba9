// The generator, its range reduction and its seeding from the clock,
// checked against fixed values of the recurrence.
#include <gtest/gtest.h>

#include <array>

#include "clock.h"
#include "random.h"
#include "scoped_seam.h"

namespace {

// The first three steps from the start state 1: the low 31 bits, then
// bits 16-30.
constexpr int32_t kLongsFromOne[] = {22695478, 8561967, 719750332};
constexpr int32_t kShortsFromOne[] = {346, 130, 10982};

int FixedClock(RndDateTime* now) {
  *now = {1993, 12, 5, 14, 30, 0};
  return 0;
}
int FailingClock(RndDateTime*) { return 1; }

class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { RndSeed(1); }
  void TearDown() override { RndZoneSetupFrom(nullptr); }
  ScopedSeam<RndClockReader, RndClockReader> clock{RndSetClockReader, FixedClock};
};

TEST_F(RandomTest, StepsFromTheStartStateGiveTheirFixedValues) {
  for (int32_t expected : kLongsFromOne) EXPECT_EQ(RndNextLong(), expected);
  RndSeed(1);
  for (int32_t expected : kShortsFromOne) EXPECT_EQ(RndNext(), expected);
}

TEST_F(RandomTest, StepWrapsModulo2To32AndOutputsTakeTheirBits) {
  struct Case {
    int32_t seed;
    int32_t nextLong;  // low 31 bits of the next state
    int32_t next;      // bits 16-30 of it
  } cases[] = {
      {-1, 2124788172, 32421},  // every bit set: 0xFFFFFFFF * 22695477 + 1 wraps to 0xFEA5B1CC
      {0x12345678, 0x155E76D9, 5470},
      {INT32_MIN, 1, 0},  // bit 31 of the state never reaches the outputs
  };
  for (const Case& c : cases) {
    RndSeed(c.seed);
    EXPECT_EQ(RndNextLong(), c.nextLong) << c.seed;
    RndSeed(c.seed);
    EXPECT_EQ(RndNext(), c.next) << c.seed;
  }
}

TEST_F(RandomTest, BoundZeroReturnsZeroWithoutAStep) {
  EXPECT_EQ(RndBelow(0), 0);
  EXPECT_EQ(RndNextLong(), kLongsFromOne[0]);
}

TEST_F(RandomTest, BoundsOneAndMinusOneGiveZeroButStep) {
  for (int32_t n : {1, -1}) {
    RndSeed(1);
    EXPECT_EQ(RndBelow(n), 0) << n;
    EXPECT_EQ(RndNextLong(), kLongsFromOne[1]) << n;
  }
}

TEST_F(RandomTest, NegativeBoundAgreesWithItsMagnitude) {
  for (int32_t n : {2, 6, 9, 49, 99, 32768, 2147483647}) {
    for (int32_t seed : {1, 7, INT32_MIN, -1}) {
      RndSeed(seed);
      int32_t positive = RndBelow(n);
      RndSeed(seed);
      int32_t negative = RndBelow(-n);
      EXPECT_EQ(positive, negative) << n << " seed " << seed;
      EXPECT_GE(positive, 0);
      EXPECT_LT(positive, n);
    }
  }
}

TEST_F(RandomTest, MostNegativeBoundGivesTheStepItself) {
  for (int32_t expected : kLongsFromOne) EXPECT_EQ(RndBelow(INT32_MIN), expected);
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
  for (const Case& c : cases) {
    RndSeed(1);
    for (int i = 0; i < c.count; ++i)
      EXPECT_EQ(1 + RndBelow(c.bound), c.candidates[i]) << "bound " << c.bound << " candidate " << i;
  }
}

TEST_F(RandomTest, SeedingFromTheClockTakesItsSeconds) {
  RndZoneSetupFrom("UTC0");
  // 1993-12-05 14:30:00 UTC, the fixed clock's reading.
  constexpr int32_t kSeconds = 755101800;
  ASSERT_EQ(RndClockSeconds(), kSeconds);
  RndSeedFromClock();
  int32_t first[5];
  for (int32_t& v : first) v = RndNextLong();
  RndSeed(kSeconds);
  for (int32_t v : first) EXPECT_EQ(RndNextLong(), v);
  // Twice in one second: the same sequence again.
  RndSeedFromClock();
  for (int32_t v : first) EXPECT_EQ(RndNextLong(), v);
}

TEST_F(RandomTest, UnreadableClockSeedsAllBits) {
  clock.Set(FailingClock);
  RndSeedFromClock();
  EXPECT_EQ(RndNextLong(), 2124788172);  // the step from a state of every bit set
}

}  // namespace
