// The picks window on the grid: the worked examples of seed 1, the answers
// at the prompt, the quit, full screens and the next screen, and the
// journal of the rows kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "dialogue_fixture.h"
#include "journal.h"
#include "pick_hooks.h"

namespace {

using namespace dialogue_tests;

struct WorkedExample {
  int32_t upper;
  const char* title;
  const char* firstRow;
  const char* secondRow;
  int firstRowDraws;  // RndBelow calls of the first row, rejected ones included
};

void PrintTo(const WorkedExample& c, std::ostream* os) { *os << "bound " << c.upper; }

class WorkedExampleTest : public DialogueTest, public ::testing::WithParamInterface<WorkedExample> {};

TEST_P(WorkedExampleTest, FirstTwoRowsOfSeedOne) {
  const WorkedExample& c = GetParam();
  TypeText("k");
  ASSERT_EQ(RunWindow(c.upper), Ended::keysRanOut);
  EXPECT_EQ(clockReads, 1);
  EXPECT_EQ(Row(1), RowWith(24, c.title));
  EXPECT_EQ(Row(2), BlankRow());
  EXPECT_EQ(Row(3), RowWith(1, c.firstRow));
  EXPECT_EQ(Row(4), RowWith(1, c.secondRow));
  for (int row = 5; row <= 24; ++row) EXPECT_EQ(Row(row), BlankRow()) << "row " << row;
  EXPECT_EQ(Row(25), RowWith(7, kKeepPrompt));
  ExpectCursor(74, 24);
  EXPECT_TRUE(EveryCellHas(0x1F));
}

// Each candidate costs one step, so the generator after the first row goes
// on as it does after exactly that many steps from the seed.
TEST_P(WorkedExampleTest, FirstRowCostsOneStepPerCandidate) {
  const WorkedExample& c = GetParam();
  RndSeed(1);
  for (int i = 0; i < c.firstRowDraws; ++i) RndNextLong();
  int32_t expected = RndNextLong();
  RndSeed(1);
  enteredUpper = c.upper;
  PickDrawRow(3);
  EXPECT_EQ(RndNextLong(), expected);
  EXPECT_EQ(Row(3), RowWith(1, c.firstRow));
}

INSTANTIATE_TEST_SUITE_P(
    SeedOne, WorkedExampleTest,
    ::testing::Values(WorkedExample{49, "Pick 6 1-49 Tavek Picks Window", kPick49First, kPick49Second, 8},
                      WorkedExample{-9, "Pick 6 1-119 Tavek Picks Window",
                                    "               2   -    3   -    4   -    7   -    8   -    9",
                                    "               1   -    2   -    3   -    4   -    8   -    9", 6},
                      WorkedExample{6, "Pick 6 1-6 Tavek Picks Window",
                                    "               1   -    2   -    3   -    4   -    5   -    6",
                                    "               1   -    2   -    3   -    4   -    5   -    6", 10},
                      WorkedExample{99, "Pick 6 1-99 Tavek Picks Window",
                                    "               4   -   26   -   38   -   45   -   52   -   66",
                                    "              20   -   26   -   37   -   54   -   64   -   94", 6}));

// A range that cannot give six distinct numbers would never finish a row.
TEST_F(DialogueTest, DrawRowDrawsNothingBelowSixValues) {
  for (int32_t upper : {5, 1, 0, -1, -5}) {
    SCOPED_TRACE(upper);
    enteredUpper = upper;
    RndSeed(1);
    PickDrawRow(3);
    EXPECT_EQ(RndNextLong(), 22695478) << "the first step from the seed: none was taken";
    EXPECT_EQ(Row(3), BlankRow());
  }
}

struct PromptCase {
  const char* name;
  std::vector<ScriptedKey> keys;
  const char* row3;
  const char* row4;  // nullptr: blank
  const char* row5;
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class PromptTest : public DialogueTest, public ::testing::WithParamInterface<PromptCase> {};

// What the answers to the first prompts leave on rows 3 and 4, seed 1,
// bound 49. A reject draws the row anew in place; any other key, a failed
// read and the 0 of an extended key included, keeps it.
TEST_P(PromptTest, RowsAfterTheAnswers) {
  const PromptCase& c = GetParam();
  scriptedKeys.assign(c.keys.begin(), c.keys.end());
  ASSERT_EQ(RunWindow(49), Ended::keysRanOut);
  EXPECT_EQ(Row(3), RowWith(1, c.row3));
  EXPECT_EQ(Row(4), c.row4 ? RowWith(1, c.row4) : BlankRow());
  EXPECT_EQ(Row(5), c.row5 ? RowWith(1, c.row5) : BlankRow());
  EXPECT_EQ(Row(6), BlankRow());
  EXPECT_EQ(Row(25), RowWith(7, kKeepPrompt));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PromptTest,
    ::testing::Values(PromptCase{"RejectN", {Key('N')}, kPick49Second, nullptr, nullptr},
                      PromptCase{"RejectLowerN", {Key('n')}, kPick49Second, nullptr, nullptr},
                      PromptCase{"RejectTwice", {Key('N'), Key('n')}, kPick49Third, nullptr, nullptr},
                      PromptCase{"RejectThenKeep", {Key('N'), Key(' ')}, kPick49Second, kPick49Third, nullptr},
                      PromptCase{"KeepThenReject", {Key('\r'), Key('N')}, kPick49First, kPick49Third, nullptr},
                      PromptCase{"FailedReadKeeps", {kFailedRead}, kPick49First, kPick49Second, nullptr},
                      PromptCase{"HighByteOfNKeeps", {Key(0xCE)}, kPick49First, kPick49Second, nullptr},
                      // The 0 keeps row 3; the scan code answers row 4's prompt at once.
                      PromptCase{"ExtendedUpKeeps", {Extended(0x48)}, kPick49First, kPick49Second, kPick49Third},
                      PromptCase{"ExtendedScanNRejects", {Extended(0x4E)}, kPick49First, kPick49Third, nullptr},
                      PromptCase{"ExtendedScanLowerNRejects", {Extended(0x6E)}, kPick49First, kPick49Third, nullptr}),
    [](const auto& instance) { return std::string(instance.param.name); });

struct QuitCase {
  const char* name;
  std::vector<ScriptedKey> keys;
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class QuitTest : public DialogueTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitTest, LeavesBlackScreenWithSignOffAndExitsWithZero) {
  scriptedKeys.assign(GetParam().keys.begin(), GetParam().keys.end());
  ASSERT_EQ(RunWindow(49), Ended::exited);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(scriptedKeys.empty());
  EXPECT_EQ(ConState().attribute, 0x0F);
  ExpectSignOffScreen();
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitTest,
                         ::testing::Values(QuitCase{"FirstPrompt", {Key('Q')}}, QuitCase{"LowerCase", {Key('q')}},
                                           QuitCase{"LaterRow", {Key('k'), Key('k'), Key('Q')}},
                                           QuitCase{"AfterRedraw", {Key('N'), Key('q')}},
                                           QuitCase{"ExtendedScanQ", {Extended(0x51)}},
                                           QuitCase{"ExtendedScanLowerQ", {Extended(0x71)}},
                                           QuitCase{"LaterScreen", Then(Keeps(20), {Key('x'), Key('k'), Key('Q')})},
                                           QuitCase{"SecondScreenFirstPrompt", Then(Keeps(20), {Key('x'), Key('q')})}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Without a test's seam, Q ends the process itself with exit code 0.
TEST_F(DialogueTest, QuitEndsTheProcessWithZero) {
  wayOut.Set(wayOut.Original());
  TypeText("Q");
  EXPECT_EXIT(RunWindow(49), ::testing::ExitedWithCode(0), "");
}

// Rows 3 to 22 hold the picks of seed 1 in order, the twentieth last.
void ExpectFullScreenOfPicks() {
  EXPECT_EQ(Row(1), RowWith(24, "Pick 6 1-49 Tavek Picks Window"));
  EXPECT_EQ(Row(2), BlankRow());
  EXPECT_EQ(Row(3), RowWith(1, kPick49First));
  EXPECT_EQ(Row(4), RowWith(1, kPick49Second));
  for (int row = 3; row <= 22; ++row) EXPECT_EQ(Row(row).substr(61), std::string(19, ' '));
  EXPECT_EQ(Row(22), RowWith(1, kPick49Twentieth));
  EXPECT_EQ(Row(23), BlankRow());
  EXPECT_EQ(Row(24), BlankRow());
}

TEST_F(DialogueTest, TwentyKeptRowsShowTheFullScreenMessage) {
  scriptedKeys.assign(20, Key('k'));
  ASSERT_EQ(RunWindow(49), Ended::keysRanOut);
  ExpectFullScreenOfPicks();
  EXPECT_EQ(Row(25), RowWith(7, kFullScreenMessage));
  ExpectCursor(76, 24);
  EXPECT_EQ(clockReads, 1);
}

// N on the twentieth row takes n back to 18 before the full-screen test, so
// the row is drawn again and no message comes until it is kept.
TEST_F(DialogueTest, RejectOnTheTwentiethRowRedrawsItWithoutMessage) {
  scriptedKeys.assign(19, Key('k'));
  scriptedKeys.push_back(Key('N'));
  ASSERT_EQ(RunWindow(49), Ended::keysRanOut);
  EXPECT_EQ(Row(22), RowWith(1, kPick49TwentyFirst));
  EXPECT_EQ(Row(23), BlankRow());
  EXPECT_EQ(Row(25), RowWith(7, kKeepPrompt));

  ResetConsole();
  clockReads = 0;
  scriptedKeys.assign(19, Key('k'));
  scriptedKeys.push_back(Key('n'));
  scriptedKeys.push_back(Key('k'));
  ASSERT_EQ(RunWindow(49), Ended::keysRanOut);
  EXPECT_EQ(Row(22), RowWith(1, kPick49TwentyFirst));
  EXPECT_EQ(Row(25), RowWith(7, kFullScreenMessage));
}

// After the full screen's key: cleared, the same title, a fresh reading of
// the clock (seed 2 here), the next pick on row 3. An extended key's scan
// code ends the wait by itself.
TEST_F(DialogueTest, KeyAfterFullScreenStartsAFreshReseededScreen) {
  struct {
    const char* name;
    std::vector<ScriptedKey> keys;
  } cases[] = {{"AnyKey", Then(Keeps(20), {Key('x')})}, {"ExtendedKey", Then(Keeps(19), {Extended(0x48)})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetConsole();
    clockReads = 0;
    scriptedKeys.assign(c.keys.begin(), c.keys.end());
    ASSERT_EQ(RunWindow(49), Ended::keysRanOut);
    EXPECT_EQ(clockReads, 2);
    EXPECT_EQ(Row(1), RowWith(24, "Pick 6 1-49 Tavek Picks Window"));
    EXPECT_EQ(Row(2), BlankRow());
    EXPECT_EQ(Row(3), RowWith(1, kPick49Seed2First));
    for (int row = 4; row <= 24; ++row) EXPECT_EQ(Row(row), BlankRow()) << "row " << row;
    EXPECT_EQ(Row(25), RowWith(7, kKeepPrompt));
    EXPECT_TRUE(EveryCellHas(0x1F));
  }
}

// ---- The journal of kept rows

std::string journalPath;

struct Wait {
  size_t saved;   // journal lines while the key was awaited
  int rowsShown;  // pick rows on the screen then
};
std::vector<Wait> waits;

// The range and the numbers of each journal line, "1-49\t2 5 6 15 33 34".
std::vector<std::string> SavedLines() {
  std::ifstream in(journalPath);
  std::vector<std::string> saved;
  for (std::string line; std::getline(in, line);) saved.push_back(line.substr(line.find('\t') + 1));
  return saved;
}

class JournalInWindowTest : public DialogueTest {
 protected:
  void SetUp() override {
    DialogueTest::SetUp();
    char pattern[] = "/tmp/pick6-dialogue-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    journalPath = dir + "/picks";
    ASSERT_EQ(JournalOpen(journalPath.c_str()), 0);
    waits.clear();
  }
  void TearDown() override {
    JournalClose();
    std::filesystem::remove_all(dir);
  }

  std::string dir;
};

// The fixture's key source, noting at every wait what the journal holds.
int NotingKeySource(DeviceKey* key) {
  int rows = 0;
  while (rows < 20 && Row(3 + rows) != BlankRow()) ++rows;
  waits.push_back({SavedLines().size(), rows});
  return ScriptedKeySource(key);
}

// At every wait the journal holds exactly the rows kept so far, in their
// order: a reject and the row still waiting for its answer are not there.
TEST_F(JournalInWindowTest, HoldsEachKeptRowFromTheMomentItIsKept) {
  DevAttachKeySource(NotingKeySource);
  scriptedKeys.assign({Key('k'), Key('N'), Key(' '), Key('\r')});
  ASSERT_EQ(RunWindow(49), Ended::keysRanOut);
  EXPECT_EQ(SavedLines(), (std::vector<std::string>{"1-49\t" + NumbersOnRow(3), "1-49\t" + NumbersOnRow(4),
                                                    "1-49\t" + NumbersOnRow(5)}));
  EXPECT_EQ(NumbersOnRow(3), Numbers(kPick49First));
  EXPECT_EQ(NumbersOnRow(4), Numbers(kPick49Third));  // the second was rejected
  // Waits for the answers to rows 1, 2, 2 again, 3, then 4.
  std::vector<std::pair<size_t, int>> seen;
  for (const Wait& wait : waits) seen.push_back({wait.saved, wait.rowsShown});
  EXPECT_EQ(seen, (std::vector<std::pair<size_t, int>>{{0, 1}, {1, 2}, {1, 2}, {2, 3}, {3, 4}}));
}

// Q quits without keeping the row it answers.
TEST_F(JournalInWindowTest, QuitLeavesOutTheRowOnScreen) {
  scriptedKeys.assign({Key('k'), Key('k'), Key('q')});
  ASSERT_EQ(RunWindow(49), Ended::exited);
  EXPECT_EQ(SavedLines(), (std::vector<std::string>{std::string("1-49\t") + Numbers(kPick49First),
                                                    std::string("1-49\t") + Numbers(kPick49Second)}));
}

// The twentieth row is saved before the full-screen wait, and the rows of
// the next screen follow.
TEST_F(JournalInWindowTest, AFullScreenIsSavedBeforeItsWait) {
  DevAttachKeySource(NotingKeySource);
  scriptedKeys.assign(20, Key('k'));
  scriptedKeys.insert(scriptedKeys.end(), {Key('x'), Key('k')});
  ASSERT_EQ(RunWindow(49), Ended::keysRanOut);
  ASSERT_EQ(waits.size(), 23u);
  EXPECT_EQ(waits[20].saved, 20u);  // the full-screen wait
  EXPECT_EQ(waits[20].rowsShown, 20);
  std::vector<std::string> saved = SavedLines();
  ASSERT_EQ(saved.size(), 21u);
  EXPECT_EQ(saved[0], "1-49\t" + Numbers(kPick49First));
  EXPECT_EQ(saved[19], "1-49\t" + Numbers(kPick49Twentieth));
  EXPECT_EQ(saved[20], "1-49\t" + Numbers(kPick49Seed2First));
}

// The range is written as the title shows it.
TEST_F(JournalInWindowTest, TheRangeIsTheTitles) {
  TypeText("k");
  ASSERT_EQ(RunWindow(-9), Ended::keysRanOut);
  EXPECT_EQ(SavedLines(), (std::vector<std::string>{"1-119\t2 3 4 7 8 9"}));
}

}  // namespace
