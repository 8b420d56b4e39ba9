// The rows printed for a script, on the grid's terms: the first screen
// of a session in the same clock second, one clock reading, whole lines
// in batches, and the stop at the sink's refusal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dialogue_fixture.h"

namespace {

using namespace dialogue_tests;

std::string printed;
std::vector<size_t> batches;
int stopAtBatch = 0;  // the sink's answer is 7 at that batch; 0: never

int CollectingSink(const char* bytes, size_t size) {
  printed.append(bytes, size);
  batches.push_back(size);
  return static_cast<int>(batches.size()) == stopAtBatch ? 7 : 0;
}

std::vector<std::string> PrintRows(int32_t upper, int32_t count) {
  printed.clear();
  batches.clear();
  stopAtBatch = 0;
  EXPECT_EQ(PickPrintRows(upper, count, CollectingSink), 0);
  std::vector<std::string> lines;
  std::istringstream in(printed);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int SameSecondClock(RndDateTime* now) {
  *now = RndDateTime{1993, 12, 5, 14, 30, 17};
  return 0;
}

// Under one clock second, the printed rows are the rows of the first
// screen of a session started in that second.
TEST_F(DialogueTest, PrintedRowsAreTheFirstScreenOfTheSameSecond) {
  clock.Set(SameSecondClock);
  for (int32_t upper : {49, 6, 99}) {
    SCOPED_TRACE(upper);
    ResetConsole();
    scriptedKeys.assign(19, Key('k'));
    ASSERT_EQ(RunWindow(upper), Ended::keysRanOut);
    std::vector<std::string> lines = PrintRows(upper, 20);
    ASSERT_EQ(lines.size(), 20u);
    for (int row = 3; row <= 22; ++row) EXPECT_EQ(lines[static_cast<size_t>(row - 3)], NumbersOnRow(row));
  }
}

// One clock reading: the twenty-first row continues the sequence as the
// window's does after a reject of the twentieth, with no reseed.
TEST_F(DialogueTest, PrintSeedsOnceFromTheClock) {
  std::vector<std::string> lines = PrintRows(49, 21);
  EXPECT_EQ(clockReads, 1);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0], Numbers(kPick49First));
  EXPECT_EQ(lines[19], Numbers(kPick49Twentieth));
  EXPECT_EQ(lines[20], Numbers(kPick49TwentyFirst));
}

// Many rows: whole lines in batches no larger than stated, each line six
// distinct ascending numbers in range, single spaces between them.
TEST_F(DialogueTest, PrintSendsWholeLinesInBatches) {
  std::vector<std::string> lines = PrintRows(49, 10000);
  ASSERT_EQ(lines.size(), 10000u);
  EXPECT_GT(batches.size(), 1u);
  size_t offset = 0;
  for (size_t size : batches) {
    EXPECT_LE(size, kPickPrintBatch);
    offset += size;
    EXPECT_EQ(printed[offset - 1], '\n');
  }
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    std::vector<int> numbers;
    for (int n; fields >> n;) numbers.push_back(n);
    ASSERT_EQ(numbers.size(), 6u) << line;
    std::string rebuilt;
    for (int n : numbers) rebuilt += (rebuilt.empty() ? "" : " ") + std::to_string(n);
    ASSERT_EQ(rebuilt, line);
    for (size_t k = 0; k < numbers.size(); ++k) {
      ASSERT_TRUE(numbers[k] >= 1 && numbers[k] <= 49) << line;
      if (k > 0) {
        ASSERT_LT(numbers[k - 1], numbers[k]) << line;
      }
    }
  }
}

TEST_F(DialogueTest, PrintStopsAtTheSinksFirstRefusal) {
  printed.clear();
  batches.clear();
  stopAtBatch = 2;
  EXPECT_EQ(PickPrintRows(49, 10000, CollectingSink), 7);
  EXPECT_EQ(batches.size(), 2u);
}

}  // namespace
