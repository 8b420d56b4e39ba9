// The renderer: grid changes in, terminal bytes out. The bytes are played
// on a small model terminal, so every frame is checked for what it makes
// the terminal show, not only for how it is spelt.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ansi_terminal_model.h"
#include "description.h"
#include "device.h"
#include "glyphs.h"
#include "render.h"

namespace {

DeviceScreen grid;  // the renderer is pure over the grid it is given
RenderFront front;
RenderOutput out;
const TerminalDescription* terminal = nullptr;  // the target's; null: the built-in dialect

DescString Text(const char* text) {
  DescString string{};
  string.size = static_cast<uint8_t>(std::strlen(text));
  std::memcpy(string.bytes, text, string.size);
  return string;
}

// The built-in dialect with background-colour erase, ECH and cursor hiding.
TerminalDescription XtermLike() {
  TerminalDescription d = DescBuiltIn();
  d.known = d.erasesInColour = true;
  d.eraseCellsBefore = Text("\x1b[");
  d.eraseCellsAfter = Text("X");
  d.cursorHide = Text("\x1b[?25l");
  d.cursorShow = Text("\x1b[?12l\x1b[?25h");
  return d;
}

// As a terminal multiplexer's own entry: erases only in the default
// colours, and autowrap stays on, with the wrap deferred.
TerminalDescription MultiplexerLike() {
  TerminalDescription d = XtermLike();
  d.erasesInColour = false;
  d.clear = Text("\x1b[H\x1b[J");
  d.eraseCellsBefore = d.eraseCellsAfter = d.wrapOff = d.wrapOn = DescString{};
  d.cursorShow = Text("\x1b[?25h");
  return d;
}

// Erases in colour, but with neither ECH nor clear; wraps as soon as the
// last column is written, which nothing turns off; never hides the cursor.
TerminalDescription WrapsAtOnce() {
  TerminalDescription d = XtermLike();
  d.wrapDeferred = false;
  d.clear = d.eraseCellsBefore = d.eraseCellsAfter = d.wrapOff = d.wrapOn = DescString{};
  d.cursorHide = d.cursorShow = DescString{};
  return d;
}

const TerminalDescription kXtermLike = XtermLike();
const TerminalDescription kMultiplexerLike = MultiplexerLike();
const TerminalDescription kWrapsAtOnce = WrapsAtOnce();

ModelTerminal model;

// The model as a terminal of columns x rows of the target's description.
void ResetModel(int columns, int rows) { model.Reset(columns, rows, terminal ? *terminal : DescBuiltIn()); }

void NewGrid(int columns, int rows, uint8_t attribute = 0x1F) {
  grid.columns = columns;
  grid.rows = rows;
  grid.cursorColumn = grid.cursorRow = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) grid.cells[r][c] = DeviceCell{' ', attribute};
  RenderInvalidate(&front);
}

// Renders a frame onto the model terminal and returns its bytes.
std::string Frame(int columns, int rows, bool utf8 = true, int bells = 0) {
  RenderFrame(grid, bells, &front, RenderTarget{columns, rows, utf8, terminal}, &out);
  EXPECT_FALSE(out.overflow);
  model.Play(out.bytes, out.size, utf8);
  return std::string(out.bytes, out.size);
}

// The model terminal shows the grid within the visible part, cursor
// included and visible. A blank shows by its background alone. On a
// terminal that wraps at once its bottom-right cell is never written.
void ExpectShowsGrid(int columns, int rows, bool utf8 = true) {
  EXPECT_EQ(model.faults, std::vector<std::string>{});
  bool bottomRightLeft = model.autowrap && !model.wrapDeferred;
  for (int r = 0; r < std::min(rows, grid.rows); ++r)
    for (int c = 0; c < std::min(columns, grid.columns); ++c) {
      if (bottomRightLeft && c == model.columns - 1 && r == model.rows - 1) continue;
      DeviceCell cell = grid.cells[r][c];
      size_t at = model.At(c, r);
      uint32_t glyph = utf8 ? GlyphCodePoint(cell.character) : static_cast<uint8_t>(GlyphAscii(cell.character));
      ASSERT_EQ(model.glyphs[at], glyph) << "cell " << c << "," << r;
      if (glyph == ' ') {
        ASSERT_GE(model.attributes[at], 0) << "cell " << c << "," << r << " in the default colours";
        ASSERT_EQ(model.attributes[at] >> 4 & 7, cell.attribute >> 4 & 7) << "background of cell " << c << "," << r;
      } else {
        ASSERT_EQ(model.attributes[at], cell.attribute) << "cell " << c << "," << r;
      }
    }
  EXPECT_EQ(model.column, std::clamp(grid.cursorColumn, 0, std::min(columns, grid.columns) - 1));
  EXPECT_EQ(model.row, std::clamp(grid.cursorRow, 0, std::min(rows, grid.rows) - 1));
  EXPECT_TRUE(model.cursorVisible);
}

void Write(int column, int row, const std::string& text, uint8_t attribute = 0x1F) {
  for (size_t i = 0; i < text.size(); ++i)
    grid.cells[row][column + static_cast<int>(i)] = DeviceCell{static_cast<uint8_t>(text[i]), attribute};
}

class TerminalRender : public ::testing::Test {
 protected:
  void SetUp() override {
    terminal = nullptr;
    NewGrid(80, 25);
    ResetModel(80, 25);
  }
  // The same, on a terminal of that description.
  void On(const TerminalDescription* description, int columns = 80, int rows = 25) {
    terminal = description;
    NewGrid(80, 25);
    ResetModel(columns, rows);
  }
};

TEST_F(TerminalRender, FirstFramePaintsEveryCellThenNothingIsResent) {
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c)
      grid.cells[r][c] = DeviceCell{static_cast<uint8_t>(r * 80 + c), static_cast<uint8_t>(c + r)};
  grid.cursorColumn = 40;
  grid.cursorRow = 12;
  std::string first = Frame(80, 25);
  EXPECT_EQ(first.rfind("\x1b[?7l", 0), 0u) << "autowrap off before anything is drawn";
  ExpectShowsGrid(80, 25);
  EXPECT_EQ(Frame(80, 25), "");
}

TEST_F(TerminalRender, BlankScreenIsWrittenAsSpacesInItsColours) {
  grid.cursorColumn = grid.cursorRow = 0;
  std::string bytes = Frame(80, 25);
  std::string rows = std::string(80, ' ');
  for (int r = 1; r < 25; ++r) rows += "\n\r" + std::string(80, ' ');
  EXPECT_EQ(bytes, "\x1b[?7l\x1b[H\x1b[0;97;44m" + rows + "\x1b[H");
  ExpectShowsGrid(80, 25);
}

TEST_F(TerminalRender, OneChangedCellIsOneMoveAndOneGlyph) {
  Frame(80, 25);
  Write(10, 5, "X");
  EXPECT_EQ(Frame(80, 25), "\x1b[6;11HX\x1b[H");
  ExpectShowsGrid(80, 25);
}

TEST_F(TerminalRender, ColourIsSentOnlyWhereItChanges) {
  Frame(80, 25);
  Write(0, 3, "abc", 0x1E);
  Write(3, 3, "de", 0x1E);
  EXPECT_EQ(Frame(80, 25), "\n\n\n\x1b[93mabcde\x1b[H");
  Write(0, 4, "f", 0x1E);
  EXPECT_EQ(Frame(80, 25), "\x1b[5Hf\x1b[H") << "the terminal is still in yellow";
  Write(0, 5, "g", 0x4E);
  EXPECT_EQ(Frame(80, 25), "\x1b[6H\x1b[41mg\x1b[H") << "background alone";
  ExpectShowsGrid(80, 25);
}

TEST_F(TerminalRender, SixteenColoursMapToAnsiWithRedAndBlueSwapped) {
  const int kForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const int kBackground[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  for (int colour = 0; colour < 16; ++colour) {
    NewGrid(80, 25, 0x1F);
    Frame(80, 25);
    Write(0, 1, "x", static_cast<uint8_t>(0x10 | colour));
    std::string sgr = colour == 15 ? "" : "\x1b[" + std::to_string(kForeground[colour]) + "m";
    EXPECT_EQ(Frame(80, 25), "\n" + sgr + "x\x1b[H") << "foreground " << colour;
  }
  for (int colour = 0; colour < 8; ++colour) {
    NewGrid(80, 25, 0x0F);
    Frame(80, 25);
    Write(0, 1, "x", static_cast<uint8_t>(colour << 4 | 0x0F));
    std::string sgr = colour == 0 ? "" : "\x1b[" + std::to_string(kBackground[colour]) + "m";
    EXPECT_EQ(Frame(80, 25), "\n" + sgr + "x\x1b[H") << "background " << colour;
  }
}

TEST_F(TerminalRender, BlinkIsSgr5AndClearedWith25) {
  Frame(80, 25);
  Write(0, 1, "a", 0x9E);
  Write(1, 1, "b", 0x1E);
  EXPECT_EQ(Frame(80, 25), "\n\x1b[5;93ma\x1b[25mb\x1b[H");
  ExpectShowsGrid(80, 25);
}

TEST_F(TerminalRender, BellsRingAsBelCappedPerFrame) {
  Frame(80, 25);
  EXPECT_EQ(Frame(80, 25, true, 2), "\a\a");
  EXPECT_EQ(Frame(80, 25, true, 1000), std::string(kRenderMaxBells, '\a'));
}

TEST_F(TerminalRender, ControlBytesAreDrawnAsGlyphsNeverSent) {
  for (bool utf8 : {true, false}) {
    NewGrid(33, 1);
    ResetModel(33, 1);
    for (int b = 0; b < 32; ++b) grid.cells[0][b] = DeviceCell{static_cast<uint8_t>(b), 0x1F};
    grid.cells[0][32] = DeviceCell{127, 0x1F};
    std::string bytes = Frame(33, 1, utf8);
    // Only the renderer's own moves and escapes; the model check below
    // catches a cell byte 8, 10 or 13 sent raw, as its cell stays unpainted.
    for (unsigned char b : bytes)
      ASSERT_TRUE(b >= 0x20 || b == 0x1B || b == '\r' || b == '\n' || b == '\b') << "byte " << int(b);
    ExpectShowsGrid(33, 1, utf8);
  }
}

TEST_F(TerminalRender, SmallerTerminalIsClippedAndCursorClamped) {
  ResetModel(60, 20);
  for (int r = 0; r < 25; ++r) Write(0, r, std::string(80, static_cast<char>('A' + r)));
  grid.cursorColumn = 79;
  grid.cursorRow = 24;
  Frame(60, 20);
  ExpectShowsGrid(60, 20);
  EXPECT_EQ(model.column, 59);
  EXPECT_EQ(model.row, 19);
}

TEST_F(TerminalRender, CursorOffTheGridIsClampedForDisplay) {
  grid.cursorColumn = 80;
  grid.cursorRow = 3;
  Frame(80, 25);
  EXPECT_EQ(model.column, 79);
  EXPECT_EQ(model.row, 3);
  grid.cursorColumn = -5;
  grid.cursorRow = 99;
  Frame(80, 25);
  EXPECT_EQ(model.column, 0);
  EXPECT_EQ(model.row, 24);
}

TEST_F(TerminalRender, ShortUnchangedGapIsResentRatherThanJumped) {
  Write(0, 2, "abcdefgh");
  Frame(80, 25);
  Write(0, 2, "X");
  Write(3, 2, "Y");
  EXPECT_EQ(Frame(80, 25), "\n\nXbcY\x1b[H");
  ExpectShowsGrid(80, 25);
}

TEST_F(TerminalRender, InvalidatedFrontRepaintsEverything) {
  Frame(80, 25);
  RenderInvalidate(&front);
  ResetModel(80, 25);
  std::string bytes = Frame(80, 25);
  EXPECT_GT(bytes.size(), 80u * 25u);
  ExpectShowsGrid(80, 25);
}

// Random edits, frame after frame: the terminal always shows the grid.
void RandomFrames(bool utf8) {
  std::mt19937 random(6);
  Frame(80, 25, utf8);
  for (int frame = 0; frame < 300; ++frame) {
    int edits = static_cast<int>(random() % 40);
    for (int i = 0; i < edits; ++i) {
      int row = static_cast<int>(random() % 25), column = static_cast<int>(random() % 80);
      int length = std::min(static_cast<int>(random() % 12) + 1, 80 - column);
      uint8_t attribute = random() % 4 ? 0x1F : static_cast<uint8_t>(random());
      for (int k = 0; k < length; ++k)
        grid.cells[row][column + k] = DeviceCell{static_cast<uint8_t>(random()), attribute};
    }
    grid.cursorColumn = static_cast<int>(random() % 82) - 1;
    grid.cursorRow = static_cast<int>(random() % 26);
    Frame(80, 25, utf8);
    ExpectShowsGrid(80, 25, utf8);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST_F(TerminalRender, RandomEditsAlwaysShowTheGrid) {
  for (bool utf8 : {true, false}) {
    NewGrid(80, 25);
    ResetModel(80, 25);
    RandomFrames(utf8);
    if (HasFatalFailure()) return;
  }
}

// Frames of whole-screen clears, blank runs on a few backgrounds (spaces
// and byte 0, in several foregrounds) and text, on every kind of terminal:
// it always shows the grid, whichever way the renderer chose to get there.
TEST_F(TerminalRender, ErasingOrWritingAlwaysShowsTheGrid) {
  const uint8_t kAttributes[] = {0x1F, 0x1E, 0x9F, 0x0F, 0x4F, 0x17};
  for (const TerminalDescription* description :
       {&kXtermLike, &kMultiplexerLike, &kWrapsAtOnce, static_cast<const TerminalDescription*>(nullptr)}) {
    SCOPED_TRACE(description == &kXtermLike         ? "xterm-like"
                 : description == &kMultiplexerLike ? "multiplexer-like"
                 : description == &kWrapsAtOnce     ? "wraps at once"
                                                    : "built-in");
    On(description);
    std::mt19937 random(8);
    auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    Frame(80, 25);
    for (int frame = 0; frame < 300; ++frame) {
      if (pick(12) == 0) {
        uint8_t attribute = kAttributes[pick(6)];
        for (int r = 0; r < 25; ++r)
          for (int c = 0; c < 80; ++c) grid.cells[r][c] = DeviceCell{' ', attribute};
      }
      for (int edits = pick(12); edits > 0; --edits) {
        int row = pick(25), column = pick(80);
        int length = std::min(pick(pick(3) ? 12 : 80) + 1, 80 - column);
        uint8_t attribute = kAttributes[pick(6)];
        bool blanks = pick(2);
        for (int k = 0; k < length; ++k) {
          uint8_t character = blanks ? (pick(4) ? ' ' : 0) : static_cast<uint8_t>(33 + pick(90));
          grid.cells[row][column + k] = DeviceCell{character, blanks ? kAttributes[pick(6)] : attribute};
          if (blanks) grid.cells[row][column + k].attribute = static_cast<uint8_t>((attribute & 0x70) | pick(16));
        }
      }
      grid.cursorColumn = pick(80);
      grid.cursorRow = pick(25);
      Frame(80, 25);
      ExpectShowsGrid(80, 25);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(TerminalRender, BlankScreenOnATerminalThatErasesInColourIsOneClear) {
  On(&kXtermLike);
  EXPECT_EQ(Frame(80, 25), "\x1b[?25l\x1b[?7l\x1b[0;97;44m\x1b[H\x1b[2J\x1b[?12l\x1b[?25h");
  ExpectShowsGrid(80, 25);
}

// A run of blanks costs its erase or its spaces, whichever is fewer bytes;
// only a terminal that erases in colour is offered the erase.
TEST_F(TerminalRender, BlankRunsAreErasedOnlyWhereThatIsCheaper) {
  struct Case {
    const char* name;
    const TerminalDescription* description;
    int column;
    std::string before, after;  // on row 3 from column
    std::string bytes;
  } cases[] = {
      {"to the line's end: EL", &kXtermLike, 10, "hello", "     ", "\x1b[4;11H\x1b[K\x1b[H"},
      {"inside the line: ECH", &kXtermLike, 0, "abc" + std::string(20, '-') + "xyz",
       "abc" + std::string(20, ' ') + "xyz", "\x1b[4;4H\x1b[20X\x1b[H"},
      {"too short to erase", &kXtermLike, 0, "abcdef", "a  def", "\x1b[4;2H  \x1b[H"},
      {"no ECH: written", &kWrapsAtOnce, 0, "abc" + std::string(20, '-') + "xyz", "abc" + std::string(20, ' ') + "xyz",
       "\x1b[4;4H" + std::string(20, ' ') + "\x1b[H"},
      {"no bce: written", &kMultiplexerLike, 10, "hello", "     ", "\x1b[4;11H     \x1b[H"},
      {"built-in: written", nullptr, 10, "hello", "     ", "\x1b[4;11H     \x1b[H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    On(c.description);
    Write(c.column, 3, c.before);
    Frame(80, 25);
    Write(c.column, 3, c.after);
    EXPECT_EQ(Frame(80, 25), c.bytes);
    ExpectShowsGrid(80, 25);
  }
}

// A new screen over a full one: on a terminal that erases in colour, one
// clear and the few new cells instead of a row's erase each.
TEST_F(TerminalRender, ScreenMostlyClearedStartsWithAClear) {
  for (const TerminalDescription* description : {&kXtermLike, &kMultiplexerLike}) {
    On(description);
    for (int r = 0; r < 25; ++r) Write(0, r, std::string(80, static_cast<char>('A' + r)));
    Frame(80, 25);
    for (int r = 0; r < 25; ++r) Write(0, r, std::string(80, ' '));
    Write(24, 0, "Title");
    std::string bytes = Frame(80, 25);
    ExpectShowsGrid(80, 25);
    if (description == &kXtermLike) {
      EXPECT_NE(bytes.find("\x1b[H\x1b[2J"), std::string::npos) << bytes;
      EXPECT_LT(bytes.size(), 60u) << bytes;
    } else {
      EXPECT_GT(bytes.size(), 80u * 25u) << "without bce every blank is written";
    }
  }
}

// The next screen of picks: the title stays, everything below it goes. An
// erase from the row under the title keeps the title from being sent again.
TEST_F(TerminalRender, FreshScreenUnderAnUnchangedTitleErasesBelowIt) {
  On(&kXtermLike);
  Write(23, 0, "Title");
  for (int r = 2; r < 22; ++r) Write(14, r, "12   -   34   -   56");
  Write(6, 24, "the message");
  Frame(80, 25);
  for (int r = 2; r < 25; ++r) Write(0, r, std::string(80, ' '));
  Write(14, 2, "98   -   76   -   54");
  Write(6, 24, "the prompt");
  std::string bytes = Frame(80, 25);
  ExpectShowsGrid(80, 25);
  EXPECT_EQ(bytes.find("Title"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\x1b[J"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos) << bytes;
}

TEST_F(TerminalRender, BlanksThatLookAlikeAreNotRedrawn) {
  for (const TerminalDescription* description : {&kXtermLike, static_cast<const TerminalDescription*>(nullptr)}) {
    On(description);
    Frame(80, 25);
    grid.cells[2][0] = DeviceCell{' ', 0x1E};  // another foreground
    grid.cells[2][1] = DeviceCell{0, 0x1F};    // byte 0, drawn as a space
    grid.cells[2][2] = DeviceCell{' ', 0x9F};  // blinking
    EXPECT_EQ(Frame(80, 25), "");
    grid.cells[2][3] = DeviceCell{' ', 0x2F};  // another background
    EXPECT_NE(Frame(80, 25), "");
    ExpectShowsGrid(80, 25);
  }
}

TEST_F(TerminalRender, CursorIsHiddenWhileMoreThanOneRowIsDrawn) {
  On(&kXtermLike);
  Frame(80, 25);
  Write(0, 3, "one");
  Write(0, 9, "two");
  model.drawnWhileVisible = 0;
  std::string bytes = Frame(80, 25);
  EXPECT_EQ(bytes.rfind("\x1b[?25l", 0), 0u) << bytes;
  EXPECT_TRUE(bytes.ends_with("\x1b[?12l\x1b[?25h")) << bytes;
  EXPECT_EQ(model.drawnWhileVisible, 0);
  ExpectShowsGrid(80, 25);
  Write(0, 4, "three");
  EXPECT_EQ(Frame(80, 25), "\x1b[5Hthree\x1b[H") << "one row: the cursor stays";
  terminal = nullptr;
  Write(0, 5, "four");
  Write(0, 6, "five");
  EXPECT_EQ(Frame(80, 25).find("\x1b[?25l"), std::string::npos) << "the built-in dialect hides nothing";
}

// After the terminal grows, the cells the grid doesn't cover show nothing
// of an earlier picture: blank, in the default colours.
TEST_F(TerminalRender, GrownTerminalIsErasedOutsideTheGrid) {
  for (const TerminalDescription* description :
       {&kXtermLike, &kMultiplexerLike, &kWrapsAtOnce, static_cast<const TerminalDescription*>(nullptr)}) {
    On(description, 100, 30);
    model.FillWithJunk();
    Write(10, 5, "hello");
    Write(0, 24, std::string(80, 'x'));
    Frame(100, 30);
    ExpectShowsGrid(100, 30);
    for (int r = 0; r < 30; ++r)
      for (int c = r < 25 ? 80 : 0; c < 100; ++c) {
        ASSERT_EQ(model.glyphs[model.At(c, r)], ' ') << c << "," << r;
        ASSERT_EQ(model.attributes[model.At(c, r)], -1) << c << "," << r;
      }
  }
}

TEST_F(TerminalRender, TerminalThatWrapsAtOnceKeepsItsBottomRightCellUnwritten) {
  On(&kWrapsAtOnce);
  model.FillWithJunk();
  for (int r = 0; r < 25; ++r) Write(0, r, std::string(80, static_cast<char>('a' + r)));
  Frame(80, 25);
  ExpectShowsGrid(80, 25);  // no scroll among the faults
  EXPECT_EQ(model.glyphs[model.At(79, 24)], '#');
  EXPECT_EQ(model.glyphs[model.At(78, 24)], 'y');
}

TEST_F(TerminalRender, NoticeReplacesThePictureWithOneLine) {
  const char* kText = "pick6 needs 80 x 25; this terminal is 30 x 5";
  for (const TerminalDescription* description : {&kXtermLike, &kWrapsAtOnce}) {
    On(description, 30, 5);
    model.FillWithJunk();
    Frame(30, 5);
    RenderNotice(kText, 0, &front, RenderTarget{30, 5, true, terminal}, &out);
    model.Play(out.bytes, out.size, true);
    EXPECT_EQ(model.faults, std::vector<std::string>{});
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 30; ++c) {
        uint32_t expected = r == 0 && c < 29 ? static_cast<uint8_t>(kText[c]) : ' ';
        ASSERT_EQ(model.glyphs[model.At(c, r)], expected) << c << "," << r;
        ASSERT_EQ(model.attributes[model.At(c, r)], -1) << c << "," << r;
      }
    EXPECT_FALSE(front.valid) << "the picture comes back whole";
    Frame(30, 5);
    ExpectShowsGrid(30, 5);
  }
}

}  // namespace
