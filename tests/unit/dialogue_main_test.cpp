// The whole dialogue from PickMain: entry, window, and entries too small to
// draw from.
#include <gtest/gtest.h>

#include <ostream>

#include "dialogue_fixture.h"

namespace {

using namespace dialogue_tests;

TEST_F(DialogueTest, MainRunsEntryThenOpensTheWindowOnAClearedScreen) {
  TypeText("\r49\rz");
  ASSERT_EQ(Run(PickMain), Ended::keysRanOut);
  EXPECT_EQ(Row(1), RowWith(24, "Pick 6 1-49 Tavek Picks Window"));
  EXPECT_EQ(Row(3), RowWith(1, kPick49First));
  for (int row = 4; row <= 24; ++row) EXPECT_EQ(Row(row), BlankRow()) << "row " << row;
  EXPECT_EQ(Row(25), RowWith(7, kKeepPrompt));
  EXPECT_TRUE(EveryCellHas(0x1F));
}

TEST_F(DialogueTest, ExtendedKeyAtTheRangeWaitAnswersTheFirstPrompt) {
  TypeText("49\r");
  TypeExtended(0x51);
  ASSERT_EQ(Run(PickMain), Ended::exited);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(scriptedKeys.empty());
  ExpectSignOffScreen();
}

struct EntryCase {
  const char* keys;
  bool drawable;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << Shown(c.keys); }

class LowEntryTest : public DialogueTest, public ::testing::WithParamInterface<EntryCase> {};

// An entry below six values is shown, then the start screen comes back and
// the field is read again; six or more open the window.
TEST_P(LowEntryTest, StartScreenReturnsUntilSixValuesCanBeDrawn) {
  TypeText(GetParam().keys);
  TypeText("z");
  ASSERT_EQ(Run(PickMain), Ended::keysRanOut);
  if (GetParam().drawable) {
    EXPECT_EQ(Row(25), RowWith(7, kKeepPrompt));
  } else {
    ExpectStartScreen();
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, LowEntryTest,
                         ::testing::Values(EntryCase{"5\r", false}, EntryCase{"-5\r", false}, EntryCase{"1\r", false},
                                           EntryCase{"0\r", false}, EntryCase{"-\r", false}, EntryCase{"x", false},
                                           EntryCase{"6\r", true}, EntryCase{"-6\r", true}));

TEST_F(DialogueTest, SecondEntryAfterALowOneOpensTheWindow) {
  TypeText("5\rz49\rz");
  ASSERT_EQ(Run(PickMain), Ended::keysRanOut);
  EXPECT_EQ(enteredUpper, 49);
  EXPECT_EQ(Row(1), RowWith(24, "Pick 6 1-49 Tavek Picks Window"));
  EXPECT_EQ(Row(3), RowWith(1, kPick49First));
  EXPECT_EQ(Row(25), RowWith(7, kKeepPrompt));
}

// Each try starts from 0, so a field without digits after a low entry shows
// 0 rather than the earlier number.
TEST_F(DialogueTest, FieldWithoutDigitsOnASecondTryShowsZero) {
  TypeText("5\rzx");
  ASSERT_EQ(Run(PickMain), Ended::keysRanOut);
  EXPECT_EQ(enteredUpper, 0);
  EXPECT_EQ(Row(8), RowWith(8, RangeLine(0)));
}

// Failing reads leave the field without digits, so every try is refused;
// the dialogue still comes back once the keys run out instead of spinning.
TEST_F(DialogueTest, FailingReadsNeverOpenTheWindow) {
  for (int i = 0; i < 10; ++i) TypeFailedRead();
  ASSERT_EQ(Run(PickMain), Ended::keysRanOut);
  ExpectStartScreen();
}

}  // namespace
