// The page's frames: a model of the page's rows, which takes each frame as
// the page's script does, always shows the grid; a frame sends only the
// rows that changed, a row's changed runs alone where its runs keep their
// places, and the cursor's cell as a run of its own.
#include "web_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "glyphs.h"

namespace {

constexpr uint8_t kWhiteOnBlue = 0x1F;

struct ModelRun {
  uint16_t attribute;
  std::u16string text;
  bool operator==(const ModelRun&) const = default;
};

// What a frame did: the rows it sent, each as drawn anew (true) or with
// the texts of some runs replaced, and how many runs it wrote.
struct Sent {
  int row;
  bool anew;
  int runs;
  bool operator==(const Sent&) const = default;
};

void PrintTo(const Sent& sent, std::ostream* os) {
  *os << "row " << sent.row << (sent.anew ? " anew, " : " texts, ") << sent.runs << " runs";
}

class WebFrameTest : public ::testing::Test {
 protected:
  WebFrameTest() {
    grid.columns = kWebColumns;
    grid.rows = kWebRows;
    for (auto& row : cells) std::fill(std::begin(row), std::end(row), DeviceCell{' ', kWhiteOnBlue});
    WebFrameInvalidate(&front);
  }

  // Plans a frame and applies it to the model, as the page does.
  std::vector<Sent> Frame(int bells = 0) {
    WebFramePlan(grid, bells, &front, &frame);
    std::vector<Sent> sent;
    size_t at = 0;
    auto next = [&] {
      EXPECT_LT(at, frame.size);
      return frame.words[at++];
    };
    cursorColumn = next();
    cursorRow = next();
    bellsRung = next();
    int rows = next();
    for (int i = 0; i < rows; ++i) {
      int row = next();
      bool anew = next() == kWebRowRuns;
      int count = next();
      if (anew) page[row].clear();
      for (int r = 0; r < count; ++r) {
        uint16_t head = next();
        std::u16string text(next(), u' ');
        for (char16_t& unit : text) unit = next();
        if (anew)
          page[row].push_back(ModelRun{head, text});
        else if (head < page[row].size())
          page[row][head].text = text;
        else
          ADD_FAILURE() << "run " << head << " of row " << row << " is not on the page";
      }
      sent.push_back(Sent{row, anew, count});
    }
    EXPECT_EQ(at, frame.size);
    return sent;
  }

  // The runs the page must show for the grid's row.
  std::vector<ModelRun> Wanted(int row) const {
    std::vector<ModelRun> runs;
    for (int column = 0; column < kWebColumns; ++column) {
      DeviceCell cell = row < grid.rows && column < grid.columns ? cells[row][column] : DeviceCell{' ', 0x07};
      bool cursor = row == std::clamp(grid.cursorRow, 0, kWebRows - 1) &&
                    column == std::clamp(grid.cursorColumn, 0, kWebColumns - 1);
      auto attribute = static_cast<uint16_t>(cell.attribute | (cursor ? kWebCursorRun : 0));
      auto glyph = static_cast<char16_t>(cell.character == 0 ? u' ' : GlyphCodePoint(cell.character));
      bool afterCursor = !runs.empty() && (runs.back().attribute & kWebCursorRun);
      if (runs.empty() || runs.back().attribute != attribute || afterCursor || cursor)
        runs.push_back(ModelRun{attribute, u""});
      runs.back().text += glyph;
    }
    return runs;
  }

  void ExpectPageShowsGrid() {
    for (int row = 0; row < kWebRows; ++row) ASSERT_EQ(page[row], Wanted(row)) << "row " << row;
    EXPECT_EQ(cursorColumn, std::clamp(grid.cursorColumn, 0, kWebColumns - 1));
    EXPECT_EQ(cursorRow, std::clamp(grid.cursorRow, 0, kWebRows - 1));
  }

  void Put(int column, int row, const std::string& text, uint8_t attribute = kWhiteOnBlue) {
    for (char c : text) cells[row][column++] = DeviceCell{static_cast<uint8_t>(c), attribute};
  }

  DeviceCell cells[kDeviceMaxRows][kDeviceMaxColumns];
  DeviceScreen grid = {0, 0, 0, 0, false, 0, cells};
  WebFront front;
  WebFrame frame;
  std::vector<ModelRun> page[kWebRows];
  int cursorColumn = -1;
  int cursorRow = -1;
  int bellsRung = 0;
};

TEST_F(WebFrameTest, TheFirstFrameDrawsEveryRowAndAnUnchangedOneNothing) {
  std::vector<Sent> first = Frame();
  ASSERT_EQ(first.size(), 25u);
  // The cursor's cell at the top-left is a run of its own.
  EXPECT_EQ(first[0], (Sent{0, true, 2}));
  EXPECT_EQ(first[24], (Sent{24, true, 1}));
  ExpectPageShowsGrid();
  EXPECT_TRUE(Frame().empty());
  WebFrameInvalidate(&front);
  EXPECT_EQ(Frame().size(), 25u);
}

TEST_F(WebFrameTest, ATextChangedInItsRunsColoursSendsThoseRunsAlone) {
  Put(0, 6, std::string(20, ' '), 0x1E);  // row 7 in three runs: yellow, white, yellow
  Put(60, 6, std::string(20, ' '), 0x1E);
  Frame();
  Put(25, 6, "Enter");
  EXPECT_EQ(Frame(), (std::vector<Sent>{{6, false, 1}}));
  Put(2, 6, "a", 0x1E);
  Put(70, 6, "b", 0x1E);
  EXPECT_EQ(Frame(), (std::vector<Sent>{{6, false, 2}}));
  ExpectPageShowsGrid();
}

TEST_F(WebFrameTest, AColourChangedDrawsItsRowAnew) {
  Frame();
  Put(10, 3, "x", 0x4F);
  EXPECT_EQ(Frame(), (std::vector<Sent>{{3, true, 3}}));
  ExpectPageShowsGrid();
  Put(10, 3, "x");  // back in the row's colour: one run again
  EXPECT_EQ(Frame(), (std::vector<Sent>{{3, true, 1}}));
  ExpectPageShowsGrid();
}

TEST_F(WebFrameTest, TheCursorMovesWithTheRowsItLeavesAndEnters) {
  Frame();
  grid.cursorColumn = 5;
  EXPECT_EQ(Frame(), (std::vector<Sent>{{0, true, 3}}));
  grid.cursorColumn = 79;
  grid.cursorRow = 24;
  EXPECT_EQ(Frame(), (std::vector<Sent>{{0, true, 1}, {24, true, 2}}));
  ExpectPageShowsGrid();
  // Outside the grid it stands on the nearest cell, as a console's does.
  grid.cursorColumn = 80;
  grid.cursorRow = 30;
  EXPECT_TRUE(Frame().empty());
  ExpectPageShowsGrid();
}

TEST_F(WebFrameTest, GlyphsOfCodePage437AndTheBellsOfTheFrame) {
  cells[1][0] = DeviceCell{0x00, kWhiteOnBlue};
  cells[1][1] = DeviceCell{0x01, kWhiteOnBlue};
  cells[1][2] = DeviceCell{0xC9, kWhiteOnBlue};
  cells[1][3] = DeviceCell{0x82, kWhiteOnBlue};
  Frame(2);
  EXPECT_EQ(page[1][0].text.substr(0, 4), u" \u263A\u2554\u00E9");
  EXPECT_EQ(bellsRung, 2);
  // Bells alone are a frame too.
  WebFramePlan(grid, 1, &front, &frame);
  EXPECT_EQ(frame.words[2], 1);
  EXPECT_EQ(frame.words[3], 0);
}

TEST_F(WebFrameTest, AGridSmallerThanThePagesIsBlankBeyondIt) {
  grid.columns = 40;
  grid.rows = 10;
  Frame();
  EXPECT_EQ(page[20], (std::vector<ModelRun>{{0x07, std::u16string(80, u' ')}}));
  EXPECT_EQ(page[5].back(), (ModelRun{0x07, std::u16string(40, u' ')}));
  ExpectPageShowsGrid();
}

// Random cells, colours and cursor places, a frame after each few changes:
// the page always shows the grid, and no frame outgrows its room, every
// cell a run of its own included.
TEST_F(WebFrameTest, ThePageFollowsTheGridThroughRandomChanges) {
  std::mt19937 random(6);
  Frame();
  for (int step = 0; step < 400; ++step) {
    int changes = static_cast<int>(random() % 40);
    for (int i = 0; i < changes; ++i) {
      auto attribute = static_cast<uint8_t>(random() % 4 == 0 ? random() % 256 : kWhiteOnBlue);
      cells[random() % kWebRows][random() % kWebColumns] = DeviceCell{static_cast<uint8_t>(random()), attribute};
    }
    if (random() % 3 == 0) {
      grid.cursorColumn = static_cast<int>(random() % 90);
      grid.cursorRow = static_cast<int>(random() % 30);
    }
    Frame();
    ASSERT_NO_FATAL_FAILURE(ExpectPageShowsGrid()) << "step " << step;
  }
  for (int row = 0; row < kWebRows; ++row)
    for (int column = 0; column < kWebColumns; ++column)
      cells[row][column] = DeviceCell{'x', static_cast<uint8_t>(row * kWebColumns + column)};
  Frame();
  EXPECT_LE(frame.size, kWebFrameMax);
  ExpectPageShowsGrid();
}

}  // namespace
