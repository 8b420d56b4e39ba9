// The policy that every backend shares: the minimum size, the notice, the
// bell cap and the limit on failed reads.
#include <gtest/gtest.h>

#include <string>

#include "backend.h"

namespace {

// Checks the limits that backends share at their edges: the smallest size that passes, the longest
// notice, the bell cap and the failure that ends a run. The functions are called directly, and the
// count of failed reads is held by the caller.
TEST(BackendTooSmall, NeedsEightyByTwentyFive) {
  EXPECT_FALSE(BackendTooSmall(80, 25));
  EXPECT_FALSE(BackendTooSmall(300, 100));
  EXPECT_TRUE(BackendTooSmall(79, 25));
  EXPECT_TRUE(BackendTooSmall(80, 24));
  EXPECT_TRUE(BackendTooSmall(0, 0));
}

TEST(BackendNotice, SaysWhatIsNeededAndWhatThereIs) {
  char notice[kBackendNoticeMax];
  int length = BackendNotice(notice, 79, 24);
  EXPECT_EQ(std::string(notice), "pick6 needs 80 x 25; this terminal is 79 x 24");
  EXPECT_EQ(length, static_cast<int>(std::string(notice).size()));
  // INT_MIN, spelt so because 2147483648 does not fit an int. Its eleven characters are the most
  // an int prints, so this is the longest notice.
  BackendNotice(notice, -2147483647 - 1, -2147483647 - 1);
  EXPECT_EQ(std::string(notice), "pick6 needs 80 x 25; this terminal is -2147483648 x -2147483648") << "still fits";
}

TEST(BackendBells, CapsABurst) {
  EXPECT_EQ(BackendBells(0), 0);
  EXPECT_EQ(BackendBells(3), 3);
  EXPECT_EQ(BackendBells(kBackendMaxBells), kBackendMaxBells);
  EXPECT_EQ(BackendBells(1000), kBackendMaxBells);
}

TEST(BackendReadFailed, EndsTheRunOnlyAfterEnoughInARow) {
  int failed = 0;
  for (int i = 1; i < kBackendMaxFailedReads; ++i) EXPECT_FALSE(BackendReadFailed(&failed)) << i;
  EXPECT_TRUE(BackendReadFailed(&failed));
}

}  // namespace
