// The rectangles a frame writes to the console's window: only what changed,
// one rectangle where splitting would not pay, the whole window when what
// it shows is unknown, and the window outside the grid blank.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <vector>

#include "win_cells.h"
#include "win_frame.h"

// Found by the test framework beside the record.
void PrintTo(const WinRect& rect, std::ostream* os) {
  *os << "(" << rect.left << ", " << rect.top << ")-(" << rect.right << ", " << rect.bottom << ")";
}
void PrintTo(const WinCell& cell, std::ostream* os) {
  *os << "{0x" << std::hex << cell.character << ", 0x" << cell.attribute << "}";
}

namespace {

constexpr uint8_t kWhiteOnBlue = 0x1F;
constexpr uint16_t kOutside = 0x07;

// A grid of columns x rows in white on blue; the front and the plan, and a
// model of the console's window that takes the plan's writes from the front
// as the backend does.
class FrameTest : public ::testing::Test {
 protected:
  void Reset(int columns, int rows) {
    grid.columns = columns;
    grid.rows = rows;
    for (int row = 0; row < kDeviceMaxRows; ++row)
      std::fill(std::begin(grid.cells[row]), std::end(grid.cells[row]), DeviceCell{' ', kWhiteOnBlue});
    WinFrameInvalidate(&front);
  }

  std::vector<WinRect> Plan(int columns, int rows) {
    WinFramePlan(grid, columns, rows, kOutside, &front, &plan);
    for (int i = 0; i < plan.count; ++i) Apply(plan.rects[i]);
    return std::vector<WinRect>(plan.rects, plan.rects + plan.count);
  }

  void Apply(const WinRect& rect) {
    for (int row = rect.top; row <= rect.bottom; ++row)
      for (int column = rect.left; column <= rect.right; ++column)
        window[row][column] = WinFrontCell(front, column, row);
  }

  // What the window must show at (column, row) for the grid.
  WinCell Wanted(int column, int row) const {
    if (column < grid.columns && row < grid.rows) return WinCellFromDevice(grid.cells[row][column]);
    return WinBlankCell(kOutside);
  }

  void Put(int column, int row, uint8_t character, uint8_t attribute = kWhiteOnBlue) {
    grid.cells[row][column] = DeviceCell{character, attribute};
  }

  static DeviceScreen grid;
  static WinFront front;
  static WinPlan plan;
  static WinCell window[kDeviceMaxRows][kDeviceMaxColumns];
};

DeviceCell gridCells[kDeviceMaxRows][kDeviceMaxColumns];
DeviceScreen FrameTest::grid = {0, 0, 0, 0, false, 0, gridCells};
WinFront FrameTest::front;
WinPlan FrameTest::plan;
WinCell FrameTest::window[kDeviceMaxRows][kDeviceMaxColumns];

TEST_F(FrameTest, TheFirstFrameWritesTheWholeWindowOnceAndAnUnchangedOneNothing) {
  Reset(80, 25);
  EXPECT_EQ(Plan(80, 25), (std::vector<WinRect>{{0, 0, 79, 24}}));
  EXPECT_EQ(window[24][79], (WinCell{' ', kWhiteOnBlue}));
  EXPECT_TRUE(Plan(80, 25).empty());
  WinFrameInvalidate(&front);
  EXPECT_EQ(Plan(80, 25), (std::vector<WinRect>{{0, 0, 79, 24}}));
}

TEST_F(FrameTest, ChangesGiveTheRectanglesThatPayForTheirCall) {
  struct Change {
    int column;
    int row;
    int length;  // cells changed from column on
  };
  struct Case {
    const char* name;
    std::vector<Change> changes;
    std::vector<WinRect> rects;
    int columns = 80;
    int rows = 25;
  };
  const Case cases[] = {
      {"one cell, as a typed digit's echo", {{58, 6, 1}}, {{58, 6, 58, 6}}},
      {"a row of picks", {{13, 4, 48}}, {{13, 4, 60, 4}}},
      {"two cells of a row: its span", {{2, 9, 1}, {70, 9, 1}}, {{2, 9, 70, 9}}},
      {"two lines of the range entry", {{13, 6, 52}, {7, 7, 63}}, {{7, 6, 69, 7}}},
      {"a title, a row and the prompt: one call on 80 x 25", {{23, 0, 30}, {14, 2, 47}, {6, 24, 70}}, {{6, 0, 75, 24}}},
      {"corners of 80 x 25: still one call", {{0, 0, 1}, {79, 24, 1}}, {{0, 0, 79, 24}}},
      {"far apart on a large window: a call each",
       {{3, 2, 1}, {190, 55, 1}},
       {{3, 2, 3, 2}, {190, 55, 190, 55}},
       200,
       60},
      {"rows close on a large window: one", {{3, 2, 150}, {3, 5, 150}}, {{3, 2, 152, 5}}, 200, 60},
      {"three bands on a large window: the close two joined",
       {{0, 0, 200}, {0, 2, 200}, {0, 50, 10}},
       {{0, 0, 199, 2}, {0, 50, 9, 50}},
       200,
       60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(c.columns, c.rows);
    Plan(c.columns, c.rows);
    for (const Change& change : c.changes)
      for (int i = 0; i < change.length; ++i) Put(change.column + i, change.row, 'x');
    EXPECT_EQ(Plan(c.columns, c.rows), c.rects);
  }
}

// The console has no blink: a cell whose blink alone changed looks the
// same and is not written.
TEST_F(FrameTest, ABlinkChangeAloneWritesNothing) {
  Reset(80, 25);
  Put(5, 5, 'x');
  Plan(80, 25);
  Put(5, 5, 'x', kWhiteOnBlue | 0x80);
  EXPECT_TRUE(Plan(80, 25).empty());
}

TEST_F(FrameTest, AWindowLargerThanTheGridIsBlankOutsideIt) {
  Reset(80, 25);
  EXPECT_EQ(Plan(100, 30), (std::vector<WinRect>{{0, 0, 99, 29}}));
  EXPECT_EQ(window[29][99], WinBlankCell(kOutside));
  EXPECT_EQ(window[10][80], WinBlankCell(kOutside));
  EXPECT_EQ(window[24][79], (WinCell{' ', kWhiteOnBlue}));
  Put(79, 24, 'x');
  EXPECT_EQ(Plan(100, 30), (std::vector<WinRect>{{79, 24, 79, 24}}));
}

TEST_F(FrameTest, AWindowBeyondTheGridsMostIsClippedToIt) {
  Reset(kDeviceMaxColumns, kDeviceMaxRows);
  EXPECT_EQ(Plan(400, 300), (std::vector<WinRect>{{0, 0, kDeviceMaxColumns - 1, kDeviceMaxRows - 1}}));
}

// Frames of random changes, small and large: after the plan's writes the
// window shows the grid exactly; the rectangles lie in the window, top to
// bottom without overlapping, each with a changed cell.
TEST_F(FrameTest, AfterEveryPlanTheWindowShowsTheGrid) {
  std::mt19937 random(6);
  Reset(80, 25);
  Plan(80, 25);
  for (int frame = 0; frame < 300; ++frame) {
    SCOPED_TRACE(frame);
    WinCell before[25][80];
    for (int row = 0; row < 25; ++row) std::copy_n(window[row], 80, before[row]);
    int changes = static_cast<int>(random() % (frame % 10 == 0 ? 2000 : 12));
    for (int i = 0; i < changes; ++i)
      Put(static_cast<int>(random() % 80), static_cast<int>(random() % 25), static_cast<uint8_t>(random()),
          static_cast<uint8_t>(random()));
    std::vector<WinRect> rects = Plan(80, 25);
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) ASSERT_EQ(window[row][column], Wanted(column, row));
    }
    for (size_t i = 0; i < rects.size(); ++i) {
      const WinRect& rect = rects[i];
      ASSERT_TRUE(0 <= rect.left && rect.left <= rect.right && rect.right < 80);
      ASSERT_TRUE(0 <= rect.top && rect.top <= rect.bottom && rect.bottom < 25);
      if (i > 0) {
        ASSERT_GT(rect.top, rects[i - 1].bottom);
      }
      bool changed = false;
      for (int row = rect.top; row <= rect.bottom; ++row)
        for (int column = rect.left; column <= rect.right; ++column)
          changed = changed || !(before[row][column] == window[row][column]);
      EXPECT_TRUE(changed);
    }
  }
}

TEST_F(FrameTest, TheNoticeFillsTheWindowAndTheNextFrameRepaints) {
  Reset(80, 25);
  Plan(80, 25);
  WinFrameNotice("pick6 needs 80 x 25", 12, 20, kOutside, &front, &plan);
  ASSERT_EQ(plan.count, 1);
  EXPECT_EQ(plan.rects[0], (WinRect{0, 0, 11, 19}));
  Apply(plan.rects[0]);
  EXPECT_EQ(window[0][0], (WinCell{'p', kOutside}));
  EXPECT_EQ(window[0][10], (WinCell{'s', kOutside}));  // cut to the window's width
  EXPECT_EQ(window[1][0], WinBlankCell(kOutside));
  EXPECT_EQ(window[19][11], WinBlankCell(kOutside));
  EXPECT_EQ(Plan(80, 25), (std::vector<WinRect>{{0, 0, 79, 24}}));
}

TEST_F(FrameTest, AWindowOfAnotherSizeIsWrittenWhole) {
  Reset(80, 25);
  Plan(80, 25);
  EXPECT_EQ(Plan(100, 40), (std::vector<WinRect>{{0, 0, 99, 39}}));
  EXPECT_EQ(window[39][99], WinBlankCell(kOutside));
  EXPECT_EQ(Plan(60, 20), (std::vector<WinRect>{{0, 0, 59, 19}}));
  EXPECT_TRUE(Plan(60, 20).empty());
  // Wider and taller than the grid can be: clipped to its maximum.
  EXPECT_EQ(Plan(400, 300), (std::vector<WinRect>{{0, 0, kDeviceMaxColumns - 1, kDeviceMaxRows - 1}}));
}

// A write's bands hold whole rows, at least one, and never more cells than
// a call may take.
TEST(WinBandRows, WholeRowsWithinTheCellsOfOneCall) {
  EXPECT_EQ(WinBandRows(80, kWinWriteCells), 102);
  EXPECT_EQ(WinBandRows(255, kWinWriteCells), 32);
  EXPECT_EQ(WinBandRows(255, kWinRetryCells), 4);
  EXPECT_EQ(WinBandRows(80, 80), 1);
  EXPECT_EQ(WinBandRows(81, 80), 1);  // a row wider than the limit still goes out
  EXPECT_EQ(WinBandRows(0, kWinWriteCells), kWinWriteCells);
}

TEST(WinPlanSpansRows, OnlyForMoreThanOneRow) {
  WinPlan plan{};
  EXPECT_FALSE(WinPlanSpansRows(plan));
  plan.count = 1;
  plan.rects[0] = WinRect{3, 4, 60, 4};
  EXPECT_FALSE(WinPlanSpansRows(plan));
  plan.rects[0] = WinRect{3, 4, 60, 5};
  EXPECT_TRUE(WinPlanSpansRows(plan));
  plan.count = 2;
  plan.rects[0] = WinRect{3, 4, 3, 4};
  plan.rects[1] = WinRect{3, 9, 3, 9};
  EXPECT_TRUE(WinPlanSpansRows(plan));
}

}  // namespace
