// The character writer, ConPutChar and ConPrintf.
#include <gtest/gtest.h>

#include <string>

#include "console_fixture.h"

namespace {

// Returns what ConWriteText returns, the last byte handed over, or 0 for no bytes. The length goes
// along explicitly, so a 0 byte would not end the text.
int Write(std::string_view text) {
  return ConWriteText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

std::string Blank(int n) { return std::string(n, ' '); }

TEST(ConWriteText, WrapsAtOnceWhenTheLastColumnFills) {
  ResetConsole();
  LetterRows();
  // ConSetCursor takes 0-based screen positions, while ConSetWindow and ConGotoXY count from 1.
  // The letters fill columns 77 to 79, and the cursor moves on without waiting for a fourth.
  ConSetCursor(77, 5);
  Write("abc");
  EXPECT_EQ(ScreenRow(5).substr(77), "abc");
  EXPECT_EQ(Cursor(), "0,6");
  EXPECT_EQ(ScreenRow(0), std::string(80, 'A'));  // not scrolled
}

// The screen moves up by one row, once.
TEST(ConWriteText, WrapOnTheBottomRowScrollsAtOnce) {
  ResetConsole();
  LetterRows();
  ConSetCursor(77, 24);
  Write("abc");
  EXPECT_EQ(ScreenRow(0), std::string(80, 'B'));
  // The bottom row of Y moved up together with the new text. A second scroll would have left C,
  // not B, on row 0.
  EXPECT_EQ(ScreenRow(23), std::string(77, 'Y') + "abc");
  EXPECT_EQ(ScreenRow(24), Blank(80));
  EXPECT_EQ(Cursor(), "0,24");
}

TEST(ConWriteText, LineFeedKeepsTheColumnAndCarriageReturnGoesToTheEdge) {
  ResetConsole();
  ConSetCursor(10, 5);
  Write("A\nB");
  EXPECT_EQ(ScreenRow(5)[10], 'A');
  EXPECT_EQ(ScreenRow(6)[11], 'B');
  EXPECT_EQ(Cursor(), "12,6");

  ConSetWindow(11, 1, 40, 25);  // left edge at column 10
  ConSetCursor(30, 3);
  // CR goes to the window's edge at column 10, not to screen column 0; LF then steps from row 3 to
  // 4.
  Write("x\r\ny");
  EXPECT_EQ(ScreenRow(4)[10], 'y');
  EXPECT_EQ(Cursor(), "11,4");
}

TEST(ConWriteText, LineFeedOnTheBottomRowScrollsTheWindow) {
  ResetConsole();
  LetterRows();
  // Set after the rows are filled, so the attribute found on row 24 must come from the scroll.
  SetAttribute(0x1F);
  ConSetCursor(7, 24);
  Write("\n");
  EXPECT_EQ(ScreenRow(23), std::string(80, 'Y'));
  EXPECT_EQ(ScreenRow(24), Blank(80));
  EXPECT_EQ(AttributeAt(0, 24), 0x1F);
  EXPECT_EQ(Cursor(), "7,24");
}

TEST(ConWriteText, BackspaceStepsLeftButNotPastTheEdgeAndErasesNothing) {
  ResetConsole();
  ConSetWindow(6, 1, 80, 25);  // left edge at column 5
  ConSetCursor(8, 2);
  // The two letters take the cursor from 8 to 10 and the backspace to 9, where the b stays.
  Write("ab\b");
  EXPECT_EQ(ScreenRow(2).substr(8, 2), "ab");
  EXPECT_EQ(Cursor(), "9,2");
  // Column 4 exists on the screen but lies outside the window, so the cursor must stay.
  ConSetCursor(5, 2);
  Write("\b");
  EXPECT_EQ(Cursor(), "5,2");
}

TEST(ConWriteText, BellRingsAndWritesNothing) {
  ResetConsole();
  ConSetCursor(4, 4);
  // The bell byte is still the return value, although no cell changes.
  EXPECT_EQ(Write("\a"), 7);
  EXPECT_EQ(DevTakeBells(), 1);
  EXPECT_EQ(ScreenRow(4), Blank(80));
  EXPECT_EQ(Cursor(), "4,4");
}

TEST(ConWriteText, OtherControlBytesAreShownAsCharacters) {
  ResetConsole();
  const uint8_t text[] = {'a', 9, 0, 27, 0xE9};
  EXPECT_EQ(ConWriteText(text, 5), 0xE9);  // the last byte, unsigned
  for (int i = 0; i < 5; ++i) EXPECT_EQ(DevScreen().cells[0][i].character, text[i]) << i;
  EXPECT_EQ(Cursor(), "5,0");
  // Tab, 0 and escape do not end a run, so all five bytes go out in a single device write.
  EXPECT_EQ(DevCalls().writeCharStr, 1);
}

TEST(ConWriteText, NothingToWriteLeavesTheCursor) {
  ResetConsole();
  ConSetCursor(3, 3);
  EXPECT_EQ(ConWriteText(nullptr, 0), 0);
  EXPECT_EQ(DevCalls().writeCharStr, 0);
  EXPECT_EQ(Cursor(), "3,3");
}

TEST(ConWriteText, ReadsTheCursorOnceAndPlacesItOnceWithOneWritePerRun) {
  ResetConsole();
  Write("Hello\r\nWorld\a!");
  EXPECT_EQ(ScreenRow(0).substr(0, 5), "Hello");
  EXPECT_EQ(ScreenRow(1).substr(0, 6), "World!");
  EXPECT_EQ(DevCalls().getCursor, 2);  // column and row, once each
  EXPECT_EQ(DevCalls().setCursor, 1);
  EXPECT_EQ(DevCalls().writeCharStr, 3);  // "Hello", "World", "!"

  // A wrap ends a run as well: 100 characters from column 0 are two runs.
  ResetConsole();
  Write(std::string(100, 'z'));
  // 80 characters fill row 0 and the other 20 go to row 1.
  EXPECT_EQ(DevCalls().writeCharStr, 2);
  EXPECT_EQ(Cursor(), "20,1");
}

TEST(ConWriteText, WrapsAndScrollsWithinASmallWindow) {
  ResetConsole();
  FillGrid(DeviceCell{'.', 0x07});
  ConSetWindow(11, 3, 15, 5);  // columns 10-14, rows 2-4
  // Three rows of five take a to o. The o fills the window's last cell and scrolls abcde away,
  // leaving p alone on the bottom row. The text starts at the window's top left corner without a
  // ConSetCursor.
  Write("abcdefghijklmnop");
  // Columns 8 to 16 include two on each side of the window, whose dots show that the scroll stayed
  // inside it.
  EXPECT_EQ(ScreenRow(1).substr(8, 9), ".........");
  EXPECT_EQ(ScreenRow(2).substr(8, 9), "..fghij..");
  EXPECT_EQ(ScreenRow(3).substr(8, 9), "..klmno..");
  EXPECT_EQ(ScreenRow(4).substr(8, 9), "..p    ..");
  EXPECT_EQ(ScreenRow(5).substr(8, 9), ".........");
  EXPECT_EQ(Cursor(), "11,4");
}

TEST(ConWriteText, RunTakesTheAttributeOfItsMoment) {
  ResetConsole();
  SetAttribute(0x1E);
  Write("a");
  EXPECT_EQ(AttributeAt(0, 0), 0x1E);
}

TEST(ConPutChar, WritesTheLowByteAndReturnsIt) {
  ResetConsole();
  SetAttribute(0x1F);
  EXPECT_EQ(ConPutChar('7'), 55);
  // 0x141 is cut to its low byte 0x41, the letter A.
  EXPECT_EQ(ConPutChar(0x141), 0x41);
  EXPECT_EQ(ScreenRow(0).substr(0, 2), "7A");
  EXPECT_EQ(AttributeAt(0, 0), 0x1F);
  EXPECT_EQ(Cursor(), "2,0");
}

TEST(ConPrintf, FormatsAsPrintfAndCountsWhatItProduced) {
  ResetConsole();
  EXPECT_EQ(ConPrintf("%d", -5), 2);
  EXPECT_EQ(ScreenRow(0).substr(0, 2), "-5");

  ResetConsole();
  // 10 characters, the line feed, then 8 more make 19. The bare line feed keeps column 10, so the
  // second line starts there.
  EXPECT_EQ(ConPrintf("Range 1-%d\n%s|%3d|%%", 49, "ok", 7), 19);
  EXPECT_EQ(ScreenRow(0).substr(0, 11), "Range 1-49 ");
  EXPECT_EQ(ScreenRow(1).substr(10, 8), "ok|  7|%");

  // A 0 byte from %c is a character like any other.
  ResetConsole();
  EXPECT_EQ(ConPrintf("a%cb", 0), 3);
  EXPECT_EQ(DevScreen().cells[0][1].character, 0);
  EXPECT_EQ(DevScreen().cells[0][2].character, 'b');
}

TEST(ConPrintf, HandsTheWriterBatchesOfEighty) {
  const std::string text(200, 'q');
  ResetConsole();
  ConSetCursor(10, 0);
  // Drops the cursor placement of the setup from the counts below.
  DevClearCalls();
  EXPECT_EQ(ConPrintf("%s", text.c_str()), 200);
  // Each writer call places the cursor once: three calls. From column 10,
  // batches of 80, 80, 40 split into runs 70+10, 70+10, 40.
  EXPECT_EQ(DevCalls().setCursor, 3);
  EXPECT_EQ(DevCalls().writeCharStr, 5);
  // Kept before the next reset wipes the grid. Both ways must end alike: 70, 80 and 50 characters
  // on rows 0 to 2, with the cursor at column 50.
  std::string viaPrintf[4] = {ScreenRow(0), ScreenRow(1), ScreenRow(2), ScreenRow(3)};
  int column = DevScreen().cursorColumn;

  ResetConsole();
  ConSetCursor(10, 0);
  Write(text);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(ScreenRow(row), viaPrintf[row]) << row;
  EXPECT_EQ(DevScreen().cursorColumn, column);
}

TEST(ConPrintf, WritesAResultLongerThanItsStackBufferWhole) {
  const std::string text(2000, 'w');  // a whole 80 x 25 screen
  ResetConsole();
  ConGotoXY(1, 1);
  EXPECT_EQ(ConPrintf("%s", text.c_str()), 2000);
  // The last character wraps and scrolls the first row away.
  for (int row = 0; row < 24; ++row) EXPECT_EQ(ScreenRow(row), std::string(80, 'w')) << row;
  EXPECT_EQ(ScreenRow(24), Blank(80));
  EXPECT_EQ(Cursor(), "0,24");
  // Starting at column 0, each batch fills exactly one row, so no batch is split as in the test
  // above.
  EXPECT_EQ(DevCalls().writeCharStr, 25);  // one run per batch of 80
}

}  // namespace
