// The renderer: grid changes in, terminal bytes out. The bytes are played
// on a small model terminal, so every frame is checked for what it makes
// the terminal show, not only for how it is spelt.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "device.h"
#include "glyphs.h"
#include "render.h"

namespace {

DeviceScreen grid;  // the renderer is pure over the grid it is given
// Carried from frame to frame and from test to test, so it must be invalidated whenever the model
// terminal is wiped; otherwise cells already sent would not be sent again.
RenderFront front;
RenderOutput out;

// A terminal that understands what the renderer may send and flags the rest.
struct ModelTerminal {
  int columns = 0, rows = 0;
  int column = 0, row = 0;
  int fg = -1, bg = -1, blink = 0;  // -1: the terminal's default colour
  bool autowrap = true;
  int bells = 0;
  std::vector<std::string> faults;
  std::vector<uint32_t> glyphs;
  // One entry per cell, row by row. -1 marks a cell not yet painted; it equals no attribute byte,
  // so a cell the renderer skipped fails the comparison in ExpectShowsGrid.
  std::vector<int> attributes;

  // Assigning a fresh value also turns autowrap back on, drops the colours and forgets recorded
  // faults, so the next frame has to set up the terminal again.
  void Reset(int c, int r) {
    *this = ModelTerminal{};
    columns = c;
    rows = r;
    glyphs.assign(static_cast<size_t>(c * r), 0);
    attributes.assign(static_cast<size_t>(c * r), -1);
  }
  void Fault(const std::string& what) { faults.push_back(what); }
  // A move off the terminal is recorded and then clamped, which keeps the index Put computes
  // inside the vectors. Needs at least one column and one row.
  void MoveTo(int c, int r) {
    if (c < 0 || c >= columns || r < 0 || r >= rows) Fault("cursor off the terminal");
    column = std::clamp(c, 0, columns - 1);
    row = std::clamp(r, 0, rows - 1);
  }
  void Put(uint32_t glyph) {
    if (autowrap) Fault("text written with autowrap on");
    if (fg < 0 || bg < 0) Fault("text written in default colours");
    size_t at = static_cast<size_t>(row * columns + column);
    glyphs[at] = glyph;
    // Packed like a grid attribute so the two compare directly: blink in bit 7, background in bits
    // 4 to 6, foreground in bits 0 to 3. Blink 1, background 1, foreground 14 gives 0x9E.
    attributes[at] = (blink << 7) | (bg << 4) | fg;
    // With autowrap off the cursor stays on the last column, so after a full row the next one is
    // reached by a line feed and a carriage return.
    if (column < columns - 1) ++column;
  }
  void Sgr(const std::vector<int>& codes) {
    // ANSI counts red as bit 0 and blue as bit 2, the grid the other way round: code 34 has index
    // 4 and becomes 1, code 31 has index 1 and becomes 4.
    static constexpr int kFromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int code : codes) {
      if (code == 0) fg = bg = -1, blink = 0;
      else if (code == 5) blink = 1;
      else if (code == 25) blink = 0;
      else if (code >= 30 && code <= 37) fg = kFromAnsi[code - 30];
      else if (code >= 90 && code <= 97) fg = 8 + kFromAnsi[code - 90];
      else if (code >= 40 && code <= 47) bg = kFromAnsi[code - 40];
      else Fault("SGR " + std::to_string(code));
    }
  }
  void Csi(const std::string& params, char final) {
    // Starts with one zero, so an empty parameter string reads as a single 0: ESC [ m is then a
    // reset and ESC [ H goes home. "6;11" becomes 6 and 11; the '?' of a private mode is skipped
    // here.
    std::vector<int> numbers{0};
    for (char c : params) {
      if (c == ';') numbers.push_back(0);
      else if (c >= '0' && c <= '9') numbers.back() = numbers.back() * 10 + (c - '0');
    }
    // A count or position left out, or given as 0, means 1.
    int n = std::max(numbers[0], 1);
    if (params == "?7" && final == 'l') autowrap = false;
    else if (params[0] == '?') Fault("private mode " + params);
    else if (final == 'H') MoveTo((numbers.size() > 1 ? std::max(numbers[1], 1) : 1) - 1, n - 1);
    else if (final == 'A') MoveTo(column, row - n);
    else if (final == 'B') MoveTo(column, row + n);
    else if (final == 'C') MoveTo(column + n, row);
    else if (final == 'D') MoveTo(column - n, row);
    else if (final == 'm') Sgr(numbers);
    else Fault(std::string("CSI ") + params + final);  // ED, EL, ECH among them
  }
  void Play(const char* bytes, size_t size, bool utf8) {
    for (size_t i = 0; i < size; ++i) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B && i + 1 < size && bytes[i + 1] == '[') {
        size_t j = i + 2;
        while (j < size && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        // A sequence cut off by the end of the frame gets '?' as its final byte, which matches no
        // command and so ends in a fault.
        Csi(std::string(bytes + i + 2, j - i - 2), j < size ? bytes[j] : '?');
        // Stops on the final byte; the loop's own increment steps past it.
        i = j;
      } else if (b == 0x1B && i + 1 < size && bytes[i + 1] == 'M') {
        MoveTo(column, row - 1), ++i;
      } else if (b == '\r') {
        column = 0;
      } else if (b == '\n') {
        // A line feed keeps the column. On the last row it is a fault, because a real terminal
        // would scroll there.
        MoveTo(column, row + 1);
      } else if (b == '\b') {
        MoveTo(column - 1, row);
      } else if (b == '\a') {
        ++bells;
      } else if (b < 0x20 || b == 0x7F) {
        Fault("control byte " + std::to_string(b));
      } else if (b < 0x80 || !utf8) {
        Put(b);
      } else {
        // Only two- and three-byte sequences are decoded. E2 95 90 starts as 2, becomes 0x95 with
        // the second byte and 0x2550 with the third.
        int extra = b >= 0xE0 ? 2 : 1;
        uint32_t code = b & (extra == 2 ? 0x0F : 0x1F);
        for (int k = 0; k < extra && i + 1 < size; ++k) code = (code << 6) | (bytes[++i] & 0x3F);
        Put(code);
      }
    }
  }
};

ModelTerminal model;

// The default attribute 0x1F is bright white (15) on blue (1). The model terminal is left as it
// was; a test that changes its size resets it separately.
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
  // Updates front to match what was sent, so the same bytes must also reach the model or the two
  // drift apart.
  RenderFrame(grid, bells, &front, RenderTarget{columns, rows, utf8}, &out);
  EXPECT_FALSE(out.overflow);
  model.Play(out.bytes, out.size, utf8);
  return std::string(out.bytes, out.size);
}

// The model terminal shows the grid within the visible part, cursor included.
void ExpectShowsGrid(int columns, int rows, bool utf8 = true) {
  // Faults pile up from the last Reset, so this also catches one from an earlier frame.
  EXPECT_EQ(model.faults, std::vector<std::string>{});
  for (int r = 0; r < std::min(rows, grid.rows); ++r)
    for (int c = 0; c < std::min(columns, grid.columns); ++c) {
      DeviceCell cell = grid.cells[r][c];
      // Indexed by the model's own width, since the visible part may be narrower.
      size_t at = static_cast<size_t>(r * model.columns + c);
      uint32_t glyph = utf8 ? GlyphCodePoint(cell.character) : static_cast<uint8_t>(GlyphAscii(cell.character));
      // A failed ASSERT leaves only this function; a caller that loops has to check for the fatal
      // failure itself.
      ASSERT_EQ(model.glyphs[at], glyph) << "cell " << c << "," << r;
      ASSERT_EQ(model.attributes[at], cell.attribute) << "cell " << c << "," << r;
    }
  EXPECT_EQ(model.column, std::clamp(grid.cursorColumn, 0, std::min(columns, grid.columns) - 1));
  EXPECT_EQ(model.row, std::clamp(grid.cursorRow, 0, std::min(rows, grid.rows) - 1));
}

// Nothing is clipped here: the caller keeps the text within the row.
void Write(int column, int row, const std::string& text, uint8_t attribute = 0x1F) {
  for (size_t i = 0; i < text.size(); ++i)
    grid.cells[row][column + static_cast<int>(i)] = DeviceCell{static_cast<uint8_t>(text[i]), attribute};
}

class TerminalRender : public ::testing::Test {
 protected:
  // The grid, front and model are globals that outlive a test, so each test starts by renewing
  // them all.
  void SetUp() override {
    NewGrid(80, 25);
    model.Reset(80, 25);
  }
};

TEST_F(TerminalRender, FirstFramePaintsEveryCellThenNothingIsResent) {
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) grid.cells[r][c] = DeviceCell{static_cast<uint8_t>(r * 80 + c), static_cast<uint8_t>(c + r)};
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
  // Two bytes per row change: the cursor is still on column 79, so it goes down and then back to
  // the left edge.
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
  // The two writes touch, so they go out as one run under one colour change. Three line feeds are
  // a byte shorter than ESC [4H.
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
    // Repainting before each colour puts 0x1F in force again, so the expected bytes hold just the
    // change from it; colour 15 then needs none.
    NewGrid(80, 25, 0x1F);
    Frame(80, 25);
    Write(0, 1, "x", static_cast<uint8_t>(0x10 | colour));
    std::string sgr = colour == 15 ? "" : "\x1b[" + std::to_string(kForeground[colour]) + "m";
    EXPECT_EQ(Frame(80, 25), "\n" + sgr + "x\x1b[H") << "foreground " << colour;
  }
  // Eight backgrounds only, as the attribute's top bit is blink.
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
  // 0x9E is 0x1E with the blink bit set. Ending the blink with 25 alone keeps the yellow, where a
  // reset would need the colours sent again.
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
    model.Reset(33, 1);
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
  // Only the terminal shrinks; the grid stays 80 x 25. Each row has a letter of its own, so a row
  // drawn at the wrong height would show.
  model.Reset(60, 20);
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
  // Sending the unchanged "bc" again costs two bytes, the jump ESC [2C four.
  EXPECT_EQ(Frame(80, 25), "\n\nXbcY\x1b[H");
  ExpectShowsGrid(80, 25);
}

TEST_F(TerminalRender, InvalidatedFrontRepaintsEverything) {
  Frame(80, 25);
  RenderInvalidate(&front);
  model.Reset(80, 25);
  std::string bytes = Frame(80, 25);
  EXPECT_GT(bytes.size(), 80u * 25u);
  ExpectShowsGrid(80, 25);
}

// Random edits, frame after frame: the terminal always shows the grid.
void RandomFrames(bool utf8) {
  // A fixed seed gives the same edits on every run, so a failure can be repeated.
  std::mt19937 random(6);
  Frame(80, 25, utf8);
  for (int frame = 0; frame < 300; ++frame) {
    int edits = static_cast<int>(random() % 40);
    for (int i = 0; i < edits; ++i) {
      int row = static_cast<int>(random() % 25), column = static_cast<int>(random() % 80);
      // 1 to 12 cells, cut at the row's end: from column 75 at most 5.
      int length = std::min(static_cast<int>(random() % 12) + 1, 80 - column);
      // Three edits in four keep the usual colours, so runs of one colour are mixed with arbitrary
      // attributes, blink included.
      uint8_t attribute = random() % 4 ? 0x1F : static_cast<uint8_t>(random());
      for (int k = 0; k < length; ++k)
        grid.cells[row][column + k] = DeviceCell{static_cast<uint8_t>(random()), attribute};
    }
    // Runs from -1 to 80, one past either edge, and the row below from 0 to 25, one past the last,
    // so clamping is exercised too.
    grid.cursorColumn = static_cast<int>(random() % 82) - 1;
    grid.cursorRow = static_cast<int>(random() % 26);
    Frame(80, 25, utf8);
    ExpectShowsGrid(80, 25, utf8);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST_F(TerminalRender, RandomEditsAlwaysShowTheGrid) {
  for (bool utf8 : {true, false}) {
    // The second pass sends other bytes for the same cells, so both the front and the model start
    // afresh.
    NewGrid(80, 25);
    model.Reset(80, 25);
    RandomFrames(utf8);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
