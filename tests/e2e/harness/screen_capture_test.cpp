// The end-to-end harness's reading of a tmux capture. Every end-to-end check
// judges the cells this parser makes, so a colour it carries wrongly or a
// glyph it splits would fail (or pass) those tests for the wrong reason.
#include "screen_capture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {

// Failure messages show a cell as its glyph and colours, not its bytes.
void PrintTo(const Cell& cell, std::ostream* out) {
  *out << '"' << cell.glyph << "\" fg " << cell.fg << " bg " << cell.bg << (cell.bold ? " bold" : "")
       << (cell.blink ? " blink" : "") << (cell.reverse ? " reverse" : "");
}

namespace {

TEST(ParseCapture, ColoursCarriedAcrossLinesAndUnwrittenCells) {
  // Row 1: "ab" and two spaces in white on blue; row 2 the same colours
  // without a new SGR (tmux does not repeat it); row 3 a 256-colour pair and
  // a blinking cell; the rest of each row never written.
  const char* capture = "\033[97m\033[44mab  \n  cd\n\033[38;5;200m\033[48;5;17mx\033[5;31;49my\n";
  Screen screen = ParseCapture(capture, 6, 4);
  EXPECT_EQ(screen.Text(1), "ab    ");
  EXPECT_TRUE(screen.At(4, 1).HasAttribute(0x1F));
  EXPECT_TRUE(screen.At(4, 2).HasAttribute(0x1F));
  EXPECT_EQ(screen.At(5, 1).bg, kDefaultColour);
  EXPECT_EQ(screen.At(1, 3).fg, 200);
  EXPECT_EQ(screen.At(1, 3).bg, 17);
  EXPECT_TRUE(screen.At(2, 3).blink);
  EXPECT_EQ(screen.At(2, 3).fg, 1);
  EXPECT_EQ(screen.At(2, 3).bg, kDefaultColour);
  EXPECT_TRUE(screen.RowIsBlank(4));
}

struct CellAt {
  int column;
  int row;
  Cell cell;
};

struct ParseCase {
  const char* name;
  const char* capture;
  int width;
  int height;
  std::vector<CellAt> cells;  // the cells to check; the others are not
  friend std::ostream& operator<<(std::ostream& out, const ParseCase& c) { return out << c.name; }
};

class ParseCaptureCells : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCaptureCells, GiveEachCellItsGlyphAndPen) {
  const ParseCase& c = GetParam();
  Screen screen = ParseCapture(c.capture, c.width, c.height);
  ASSERT_EQ(screen.cells.size(), static_cast<size_t>(c.height));
  for (const auto& row : screen.cells) ASSERT_EQ(row.size(), static_cast<size_t>(c.width));
  for (const CellAt& expected : c.cells)
    EXPECT_EQ(screen.At(expected.column, expected.row), expected.cell)
        << "(" << expected.column << ", " << expected.row << ")";
}

constexpr int kRed = 1, kGreen = 2, kYellow = 3, kBlue = 4, kBrightWhite = 15;

INSTANTIATE_TEST_SUITE_P(
    Captures, ParseCaptureCells,
    ::testing::Values(
        // Bold and reverse hold over the line end until switched off; the
        // cells after "cd" and all of row 3 were never written.
        ParseCase{"AttributesAcrossLineEnds",
                  "\033[1;7;33mab\ncd\033[22mef\033[27mg\n",
                  8,
                  3,
                  {{1, 1, {.glyph = "a", .fg = kYellow, .bold = true, .reverse = true}},
                   {2, 2, {.glyph = "d", .fg = kYellow, .bold = true, .reverse = true}},
                   {3, 2, {.glyph = "e", .fg = kYellow, .reverse = true}},
                   {5, 2, {.glyph = "g", .fg = kYellow}},
                   {6, 2, {}},
                   {3, 1, {}},
                   {1, 3, {}}}},
        // 256-colour and direct-colour forms for both halves, in one
        // sequence and in two. The last values (7, 5) would turn on reverse
        // or blink if read as attributes of their own.
        ParseCase{"ExtendedColours",
                  "\033[38;5;196;48;2;1;2;3mx\033[38;2;255;0;7m\033[48;5;5my",
                  4,
                  1,
                  {{1, 1, {.glyph = "x", .fg = 196, .bg = kRgbColour | 0x010203}},
                   {2, 1, {.glyph = "y", .fg = kRgbColour | 0xFF0007, .bg = 5}}}},
        // The bright forms, and 39 / 49 back to the terminal's colours.
        ParseCase{"BrightAndDefaultColours",
                  "\033[97;104ma\033[39mb\033[49mc\033[32;41md",
                  4,
                  1,
                  {{1, 1, {.glyph = "a", .fg = kBrightWhite, .bg = 12}},
                   {2, 1, {.glyph = "b", .bg = 12}},
                   {3, 1, {.glyph = "c"}},
                   {4, 1, {.glyph = "d", .fg = kGreen, .bg = kRed}}}},
        // Slow and rapid blink both show as blink; 25 ends either.
        ParseCase{"BlinkOnAndOff",
                  "\033[5ma\033[25mb\033[6mc\033[0md",
                  4,
                  1,
                  {{1, 1, {.glyph = "a", .blink = true}},
                   {2, 1, {.glyph = "b"}},
                   {3, 1, {.glyph = "c", .blink = true}},
                   {4, 1, {.glyph = "d"}}}},
        // A reset, bare or as 0, mid-line drops everything at once; what
        // follows a 0 in the same sequence still applies.
        ParseCase{"ResetMidLine",
                  "\033[1;5;7;31;42ma\033[mb\033[1;44mc\033[0;34md",
                  4,
                  1,
                  {{1, 1, {.glyph = "a", .fg = kRed, .bg = kGreen, .bold = true, .blink = true, .reverse = true}},
                   {2, 1, {.glyph = "b"}},
                   {3, 1, {.glyph = "c", .bg = kBlue, .bold = true}},
                   {4, 1, {.glyph = "d", .fg = kBlue}}}},
        // Two- and three-byte UTF-8 glyphs fill one cell each.
        ParseCase{"Utf8Glyphs",
                  "\033[44m\u00e9\u2190b\n\u2588\u263A",
                  4,
                  2,
                  {{1, 1, {.glyph = "\u00e9", .bg = kBlue}},
                   {2, 1, {.glyph = "\u2190", .bg = kBlue}},
                   {3, 1, {.glyph = "b", .bg = kBlue}},
                   {4, 1, {}},
                   {1, 2, {.glyph = "\u2588", .bg = kBlue}},
                   {2, 2, {.glyph = "\u263A", .bg = kBlue}}}},
        // A longer capture than the pane (tmux's history, a wider pane
        // before a resize) is cut to the pane's size.
        ParseCase{"CutToThePane", "abcdef\nghijkl\nmnop\n", 3, 2, {{3, 1, {.glyph = "c"}}, {3, 2, {.glyph = "i"}}}}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Text and Find count cells, so a multi-byte glyph before a text does not
// move where it is found.
TEST(ParseCapture, TextAndFindCountCellsNotBytes) {
  Screen screen = ParseCapture("\u2190\u2190[exit 1]\n", 12, 2);
  EXPECT_EQ(screen.Text(1, 3, 8), "[exit 1]");
  ASSERT_TRUE(screen.Find("[exit 1]"));
  EXPECT_EQ(*screen.Find("[exit 1]"), std::pair(3, 1));
  EXPECT_FALSE(screen.Find("exit 2"));
}

// The text-mode attribute a cell shows: colour numbers as the text mode
// counts them (1 is blue), the bright half of the foreground, the blink bit.
TEST(ParseCapture, CellsShowTextModeAttributes) {
  Screen screen = ParseCapture("\033[97;44ma\033[37mb\033[5;97mc\033[7md\033[0;93;41me", 5, 1);
  struct Expected {
    int column;
    uint8_t attribute;
    bool shown;
  };
  for (Expected e :
       {Expected{1, 0x1F, true}, Expected{2, 0x17, true}, Expected{2, 0x1F, false}, Expected{3, 0x9F, true},
        Expected{3, 0x1F, false}, Expected{4, 0x9F, false}, Expected{5, 0x4E, true}})
    EXPECT_EQ(screen.At(e.column, 1).HasAttribute(e.attribute), e.shown)
        << "column " << e.column << " attribute " << int(e.attribute);
}

}  // namespace
}  // namespace e2e
