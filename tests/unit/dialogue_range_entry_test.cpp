// The range entry on the grid: the two-character field, its echo, the range
// line and the wait.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "dialogue_fixture.h"

namespace {

using namespace dialogue_tests;

struct FieldCase {
  const char* keys;  // typed at the prompt; the wait after the range line gets one more
  int32_t upper;
  int32_t limit;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << Shown(c.keys); }

class RangeFieldTest : public DialogueTest, public ::testing::WithParamInterface<FieldCase> {};

// The field reads exactly the typed keys (the last one put back and taken at
// once), the wait one more: a field that read one key too many or too few
// would run the queue dry or leave the wait key behind. Nothing is left
// pushed back or pending: the next read waits for the keyboard.
TEST_P(RangeFieldTest, SetsValuesShowsRangeAndReadsExactlyTheTypedKeys) {
  const FieldCase& c = GetParam();
  PickStartScreen();
  TypeText(c.keys);
  TypeText("z");
  ASSERT_NO_THROW(PickRangeEntry());
  EXPECT_EQ(enteredUpper, c.upper);
  EXPECT_EQ(rangeLimit, c.limit);
  EXPECT_TRUE(scriptedKeys.empty());
  EXPECT_THROW(ConGetKey(), KeysExhausted);
  // Row 7 holds the line alone: nothing of the prompt or the echo is left.
  EXPECT_EQ(Row(7), RowWith(14, kRangeIntro));
  EXPECT_EQ(Row(8), RowWith(8, RangeLine(c.limit)));
  EXPECT_TRUE(EveryCellHas(0x1F));
}

INSTANTIATE_TEST_SUITE_P(Keys, RangeFieldTest,
                         ::testing::Values(FieldCase{"49x", 49, 49}, FieldCase{"49\r", 49, 49},
                                           FieldCase{"99x", 99, 99}, FieldCase{"7\r", 7, 7}, FieldCase{"07x", 7, 7},
                                           FieldCase{" 7\r", 7, 7}, FieldCase{"+8x", 8, 8}, FieldCase{"-9x", -9, 119},
                                           FieldCase{"-6x", -6, 122}, FieldCase{"0\r", 0, 0}, FieldCase{"5x", 5, 5},
                                           FieldCase{"-\r", 0, 0}, FieldCase{"x", 0, 0}, FieldCase{"7\b", 7, 7}));

TEST_F(DialogueTest, TwoDigitsWaitForAThirdKey) {
  PickStartScreen();
  TypeText("49");
  EXPECT_THROW(PickRangeEntry(), KeysExhausted);
  EXPECT_EQ(Row(7), RowWith(20, std::string(kUpperPrompt) + "49"));
  ExpectCursor(60, 6);
  EXPECT_EQ(enteredUpper, 0);
}

TEST_F(DialogueTest, DigitsAfterEnterStayVisibleBesideTheLines) {
  PickStartScreen();
  TypeText("\r49\rz");
  PickRangeEntry();
  std::string row7 = RowWith(14, kRangeIntro);
  row7.replace(0, 2, "49");
  EXPECT_EQ(Row(7), row7);
  EXPECT_EQ(Row(8), RowWith(8, RangeLine(49)));
  EXPECT_EQ(enteredUpper, 49);
}

// An extended key that ends the field: its 0 is put back and taken by the
// read that follows the field, and its scan code ends the wait after the
// range line at once, with no key pressed.
TEST_F(DialogueTest, ExtendedKeyEndingTheFieldAlsoEndsTheWait) {
  struct {
    const char* digits;
    int32_t upper;
  } cases[] = {{"49", 49}, {"7", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    ResetConsole();
    PickStartScreen();
    TypeText(c.digits);
    TypeExtended(0x48);
    ASSERT_NO_THROW(PickRangeEntry());
    EXPECT_EQ(enteredUpper, c.upper);
    EXPECT_TRUE(scriptedKeys.empty());
    EXPECT_THROW(ConGetKey(), KeysExhausted);  // nothing pushed back or pending
  }
}

// An extended key at the wait leaves its scan code for the first prompt.
TEST_F(DialogueTest, ExtendedKeyAtTheWaitLeavesItsScanCodePending) {
  PickStartScreen();
  TypeText("49\r");
  TypeExtended(0x51);
  ASSERT_NO_THROW(PickRangeEntry());
  EXPECT_TRUE(scriptedKeys.empty());
  EXPECT_EQ(ConGetKey(), 0x51);  // without asking the keyboard
}

}  // namespace
