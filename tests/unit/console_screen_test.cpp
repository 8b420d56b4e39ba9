// The console's screen: start-up, window, attribute, clear, cursor, scroll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_fixture.h"

namespace {

// The window as 0-based left, top, right, bottom.
std::string Window() {
  const ConsoleState& s = ConState();
  return std::to_string(s.windowLeft) + "," + std::to_string(s.windowTop) + "," + std::to_string(s.windowRight) + "," +
         std::to_string(s.windowBottom);
}

// It reads the screen and changes none of it: every cell and the cursor
// stay as they were.
TEST(ConInit, TakesSizeAndAttributeUnderTheCursorLessBlink) {
  // A size other than the 80 by 25 defaults shows that the console took it from the screen.
  DevReset(132, 43);
  LetterRows();
  // 0x9E has the blink bit 0x80 set; without it the attribute is 0x1E, which ConInit must take.
  // The cell itself has to keep 0x9E.
  DevWriteNCell(DeviceCell{'*', 0x9E}, 1, 3, 4);
  DevSetCursor(3, 4);
  std::vector<std::string> before;
  for (int row = 0; row < 43; ++row) before.push_back(ScreenRow(row));
  ConReset();
  ConInit();
  EXPECT_EQ(ConState().screenColumns, 132);
  EXPECT_EQ(ConState().screenRows, 43);
  EXPECT_EQ(ConState().attribute, 0x1E);
  EXPECT_EQ(Window(), "0,0,131,42");
  EXPECT_EQ(Cursor(), "3,4");
  for (int row = 0; row < 43; ++row) EXPECT_EQ(ScreenRow(row), before[row]) << row;
  EXPECT_EQ(AttributeAt(3, 4), 0x9E);
  EXPECT_EQ(AttributeAt(4, 4), 0x07);
}

TEST(ConInit, FailedModeQueryGivesTheDefaults) {
  DevReset(0, 0);  // no text screen: the mode query fails
  ConReset();
  ConInit();
  EXPECT_EQ(ConState().screenColumns, 80);
  EXPECT_EQ(ConState().screenRows, 25);
  EXPECT_EQ(ConState().attribute, 0x07);
  EXPECT_EQ(Window(), "0,0,79,24");
}

TEST(ConInit, UnreadableCellGivesLightGrey) {
  DevReset(80, 25);
  // The cell holds 0x1F, so an attribute of 0x07 afterwards can't have been read from it.
  DevWriteNCell(DeviceCell{' ', 0x1F}, 1, 0, 0);
  DevSetCellsReadable(false);
  ConReset();
  ConInit();
  EXPECT_EQ(ConState().attribute, 0x07);
  EXPECT_EQ(Window(), "0,0,79,24");
}

// An accepted window moves the cursor to its top left cell; a refused one changes neither window
// nor cursor. A single cell, with left equal to right and top equal to bottom, is accepted.
TEST(ConSetWindow, AcceptsOnlyRectanglesOnTheScreen) {
  struct Case {
    int left, top, right, bottom;
    const char* window;  // afterwards; the start window means refused
    const char* cursor;
  };
  const Case cases[] = {
      {0, 0, 80, 25, "0,0,79,24", "40,12"},  // 0 is off a 1-based screen
      {1, 1, 80, 25, "0,0,79,24", "0,0"},    {1, 1, 81, 25, "0,0,79,24", "40,12"},
      {1, 1, 80, 26, "0,0,79,24", "40,12"},  {5, 3, 4, 10, "0,0,79,24", "40,12"},
      {2, 9, 10, 8, "0,0,79,24", "40,12"},   {-3, 1, 10, 10, "0,0,79,24", "40,12"},
      {3, 3, 3, 3, "2,2,2,2", "2,2"},        {80, 25, 80, 25, "79,24,79,24", "79,24"},
      {11, 6, 30, 15, "10,5,29,14", "10,5"},
  };
  for (const Case& c : cases) {
    ResetConsole();
    // No accepted window below starts at 40,12. The cursor therefore tells a refusal from the
    // accepted full screen, whose window is the same as the start window.
    ConSetCursor(40, 12);
    ConSetWindow(c.left, c.top, c.right, c.bottom);
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
    EXPECT_EQ(Window(), c.window);
    EXPECT_EQ(Cursor(), c.cursor);
  }
}

// Coordinates are 1-based and relative to the window. In window 11,6,30,15 the position 20,10 is
// column 10 + 19 = 29 and row 5 + 9 = 14, its last cell; x 21 or y 11 falls outside and the move
// is refused, not clamped.
TEST(ConGotoXY, MovesOnlyWithinTheWindow) {
  struct Case {
    int window[4];  // 1-based, as ConSetWindow takes it
    int x, y;
    const char* cursor;  // "40,12" where the move is refused
  };
  const Case cases[] = {
      {{1, 1, 80, 25}, 1, 1, "0,0"},     {{1, 1, 80, 25}, 80, 25, "79,24"},  {{1, 1, 80, 25}, 0, 5, "40,12"},
      {{1, 1, 80, 25}, 81, 5, "40,12"},  {{1, 1, 80, 25}, 5, 26, "40,12"},   {{1, 1, 80, 25}, 5, -1, "40,12"},
      {{11, 6, 30, 15}, 1, 1, "10,5"},   {{11, 6, 30, 15}, 20, 10, "29,14"}, {{11, 6, 30, 15}, 21, 1, "40,12"},
      {{11, 6, 30, 15}, 1, 11, "40,12"}, {{3, 3, 3, 3}, 1, 1, "2,2"},        {{3, 3, 3, 3}, 2, 1, "40,12"},
      {{3, 3, 3, 3}, 1, 2, "40,12"},
  };
  for (const Case& c : cases) {
    ResetConsole();
    ConSetWindow(c.window[0], c.window[1], c.window[2], c.window[3]);
    // Has to follow ConSetWindow, which moves the cursor itself.
    ConSetCursor(40, 12);
    ConGotoXY(c.x, c.y);
    SCOPED_TRACE(testing::Message() << "window " << Window() << " x " << c.x << " y " << c.y);
    EXPECT_EQ(Cursor(), c.cursor);
  }
}

// The colour setter replaces bits 0-3 and 7, the background setter bits 4-6. Colour 0x2E on 0x1F:
// 0x2E without bits 4-6 is 0x0E, and the kept background 0x10 makes 0x1E. Background 2 on 0x9E:
// the kept bits are 0x8E, and 0x20 makes 0xAE.
TEST(ConAttribute, SettersKeepTheOtherBits) {
  enum Setter { Color, Background };
  struct Case {
    uint8_t before;
    Setter setter;
    int value;
    uint8_t after;
  };
  const Case cases[] = {
      {0x07, Color, 15, 0x0F},     {0x0F, Background, 1, 0x1F},
      {0x1F, Background, 0, 0x0F}, {0x1F, Color, 0x9E, 0x9E},  // blink comes from the colour
      {0x1F, Color, 0x2E, 0x1E},                               // bits 4-6 of the colour are ignored
      {0x0F, Background, 9, 0x1F},                             // only the low three bits count
      {0x9E, Background, 2, 0xAE},                             // blink is kept
  };
  for (const Case& c : cases) {
    ResetConsole();
    SetAttribute(c.before);
    if (c.setter == Color) {
      ConSetTextColor(c.value);
    } else {
      ConSetTextBackground(c.value);
    }
    EXPECT_EQ(ConState().attribute, c.after) << std::hex << "from 0x" << int{c.before} << " value 0x" << c.value;
  }
}

TEST(ConAttribute, ChangesOnlyWhatIsWrittenAfterwards) {
  ResetConsole();
  ConPrintf("a");
  ConSetTextColor(14);
  ConPrintf("b");
  // The later colour change must not reach the cell already written.
  EXPECT_EQ(AttributeAt(0, 0), 0x07);
  EXPECT_EQ(AttributeAt(1, 0), 0x0E);
}

TEST(ConClearWindow, WholeScreenIsOneDeviceWrite) {
  ResetConsole();
  FillGrid(DeviceCell{'x', 0x07});
  SetAttribute(0x1F);
  ConSetCursor(40, 12);
  ConClearWindow();
  // A single write covers all 2000 cells, running on from row to row.
  EXPECT_EQ(DevCalls().writeNCell, 1);
  for (int row = 0; row < 25; ++row) {
    ASSERT_EQ(ScreenRow(row), std::string(80, ' ')) << row;
    ASSERT_EQ(AttributeAt(0, row), 0x1F);
    ASSERT_EQ(AttributeAt(79, row), 0x1F);
  }
  EXPECT_EQ(Cursor(), "0,0");
}

TEST(ConClearWindow, SmallerWindowBlanksOnlyItsCells) {
  ResetConsole();
  FillGrid(DeviceCell{'x', 0x07});
  ConSetWindow(3, 2, 6, 4);  // columns 2-5, rows 1-3
  SetAttribute(0x1F);
  ConClearWindow();
  // A window narrower than the screen can't be filled in one run without touching the cells beside
  // it, so it takes one write for each of its three rows.
  EXPECT_EQ(DevCalls().writeNCell, 3);
  std::string outside(80, 'x');
  std::string inside = "xx    " + std::string(74, 'x');
  EXPECT_EQ(ScreenRow(0), outside);
  EXPECT_EQ(ScreenRow(1), inside);
  EXPECT_EQ(ScreenRow(3), inside);
  EXPECT_EQ(ScreenRow(4), outside);
  EXPECT_EQ(AttributeAt(2, 1), 0x1F);
  EXPECT_EQ(AttributeAt(6, 1), 0x07);
  // The cursor goes to the window's corner, not the screen's.
  EXPECT_EQ(Cursor(), "2,1");
}

// The console keeps no cursor of its own: a move behind its back shows in
// both readings.
TEST(ConCursor, FollowsTheScreensCursor) {
  ResetConsole();
  ConSetCursor(12, 7);
  EXPECT_EQ(ConCursorColumn(), 12);
  EXPECT_EQ(ConCursorRow(), 7);
  // Moves the cursor on the device directly, bypassing the console.
  DevSetCursor(30, 9);
  EXPECT_EQ(ConCursorColumn(), 30);
  EXPECT_EQ(ConCursorRow(), 9);
}

TEST(ConCursor, SetCursorIsUnchecked) {
  ResetConsole();
  // The position lies far outside the 80 by 25 screen and is passed on as given, where ConGotoXY
  // would refuse it.
  ConSetCursor(200, 100);
  EXPECT_EQ(Cursor(), "200,100");
}

TEST(ConScrollWindow, MovesTheRectangleUpAndBlanksTheBottom) {
  ResetConsole();
  LetterRows();
  SetAttribute(0x1F);
  ConSetCursor(5, 5);
  // The arguments are left, top, right, bottom and the line count, all but the count 0-based and
  // inclusive. Columns 2-4 of rows 2 and 3 move up one row, and row 3 is blanked there in the
  // current attribute. Row 4 lies below the rectangle, so its E cells are not drawn in, and the
  // cursor stays where it was.
  ConScrollWindow(2, 1, 4, 3, 1);
  EXPECT_EQ(ScreenRow(0).substr(0, 6), "AAAAAA");
  EXPECT_EQ(ScreenRow(1).substr(0, 6), "BBCCCB");
  EXPECT_EQ(ScreenRow(2).substr(0, 6), "CCDDDC");
  EXPECT_EQ(ScreenRow(3).substr(0, 6), "DD   D");
  EXPECT_EQ(ScreenRow(4).substr(0, 6), "EEEEEE");
  EXPECT_EQ(AttributeAt(2, 3), 0x1F);
  EXPECT_EQ(Cursor(), "5,5");
}

TEST(ConScrollWindow, ZeroLinesBlanksTheWholeRectangle) {
  ResetConsole();
  LetterRows();
  // A count of 0 does not mean no movement: it clears the rectangle.
  ConScrollWindow(0, 0, 79, 24, 0);
  for (int row = 0; row < 25; ++row) ASSERT_EQ(ScreenRow(row), std::string(80, ' ')) << row;
}

TEST(ConScrollWindow, TakesTheLowEightBitsOfEachArgument) {
  ResetConsole();
  LetterRows();
  // The low byte of 0x101 is 1, so the rectangle moves by one line; row 1 showing C cells confirms
  // it, since a count of 257 would leave no old row to show.
  ConScrollWindow(0x100 + 2, 0x200 + 1, 0x300 + 4, 0x400 + 3, 0x101);  // as (2, 1, 4, 3, 1)
  EXPECT_EQ(ScreenRow(1).substr(0, 6), "BBCCCB");
  EXPECT_EQ(ScreenRow(3).substr(0, 6), "DD   D");
}

}  // namespace
