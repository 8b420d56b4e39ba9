// The renderer: grid changes in, terminal bytes out. The bytes are played
// on a model terminal that reads them only by one terminfo entry's own
// strings (the built-in dialect's, or a real entry's from the system's
// database), so every frame is checked for what it makes that terminal
// show, and for sending nothing the entry does not define.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "description.h"
#include "device.h"
#include "model_render.h"
#include "model_terminal.h"
#include "params.h"
#include "render.h"
#include "render_move.h"

namespace {

using model_render::Mismatch;

// The terminals the renderer is run on: the built-in dialect and real
// entries of every kind: an emulator with bce, a multiplexer without, the
// Linux console with eight colours, two without colours (vt52 with its own
// cursor moves and no autowrap), and one that wraps as soon as its last
// column is written.
const std::vector<std::string> kTerminals = {"built-in", "xterm-256color", "screen-256color", "linux", "vt100", "vt52",
                                             "ansi"};

std::optional<ModelEntry> EntryNamed(const std::string& name) {
  if (name == "built-in") return model_render::BuiltInEntry();
  return ModelEntryFromDatabase(name);
}

// The renderer is pure over the grid it is given.
DeviceCell gridCells[kDeviceMaxRows][kDeviceMaxColumns];
DeviceScreen grid = {0, 0, 0, 0, false, 0, gridCells};
RenderFront front;
RenderOutput out;

class Render : public ::testing::Test {
 public:
  // Draws on a columns x rows terminal of entry from here on: a blank
  // model, a white-on-blue grid of 80 x 25, nothing known of the terminal.
  // False where the database lacks the entry.
  bool On(const std::string& name, int columns = 80, int rows = 25, bool utf8 = true) {
    std::optional<ModelEntry> found = EntryNamed(name);
    if (!found) return false;
    entry_ = *found;
    name_ = name;
    description_ = name == "built-in" ? DescBuiltIn() : model_render::DescriptionOf(entry_);
    Size(columns, rows, utf8);
    return true;
  }

  // The same on an entry given as a table.
  void OnEntry(const ModelEntry& entry, int columns = 80, int rows = 25, const std::string& name = "table") {
    entry_ = entry;
    name_ = name;
    description_ = model_render::DescriptionOf(entry_);
    Size(columns, rows, true);
  }

  // The terminal's size, the renderer's room for it, a blank model.
  void Size(int columns, int rows, bool utf8) {
    columns_ = columns;
    rows_ = rows;
    utf8_ = utf8;
    ASSERT_TRUE(RenderReserve(std::min(columns, kDeviceMaxColumns), std::min(rows, kDeviceMaxRows), 32, &description_,
                              &front, &out));
    model_.Reset(entry_, columns, rows, utf8);
    NewGrid(80, 25);
  }

  void NewGrid(int columns, int rows, uint8_t attribute = 0x1F) {
    grid.columns = columns;
    grid.rows = rows;
    grid.cursorColumn = grid.cursorRow = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) grid.cells[r][c] = DeviceCell{' ', attribute};
    RenderInvalidate(&front);
  }

  RenderTarget Target() const { return RenderTarget{columns_, rows_, utf8_, &description_}; }

  // Renders a frame, plays it on the model and returns its bytes.
  std::string Frame(int bells = 0) {
    RenderFrame(grid, bells, &front, Target(), &out);
    EXPECT_FALSE(out.overflow);
    model_.Play(out.bytes, out.size);
    return std::string(out.bytes, out.size);
  }

  void ExpectShowsGrid() { EXPECT_EQ(Mismatch(model_, entry_, grid, utf8_), "") << name_; }

  // The entry's own string for capability as the terminal is sent it: as
  // it stands, or expanded with a and b where it takes parameters.
  std::string Sent(const char* capability, int a = 0, int b = 0) const {
    auto found = entry_.strings.find(capability);
    if (found == entry_.strings.end()) return "";
    static const std::string kParametrised[] = {"cup", "hpa", "vpa", "cuf",   "cub",  "cuu",
                                                "cud", "ech", "ich", "setaf", "setab"};
    if (std::find(std::begin(kParametrised), std::end(kParametrised), capability) == std::end(kParametrised))
      return Unpadded(found->second.c_str());
    char expanded[1024];
    const int params[2] = {a, b};
    int size = DescExpand(found->second.c_str(), params, 2, nullptr, expanded, sizeof expanded);
    return size > 0 ? std::string(expanded, static_cast<size_t>(size)) : "";
  }

  ModelEntry entry_;
  std::string name_;
  TerminalDescription description_{};
  int columns_ = 80, rows_ = 25;
  bool utf8_ = true;
  ModelTerminal model_{ModelEntry{}, 80, 25, true};
};

void Write(int column, int row, const std::string& text, uint8_t attribute = 0x1F) {
  for (size_t i = 0; i < text.size(); ++i)
    grid.cells[row][column + static_cast<int>(i)] = DeviceCell{static_cast<uint8_t>(text[i]), attribute};
}

TEST_F(Render, FirstFramePaintsEveryCellThenNothingIsResent) {
  for (const std::string& name : kTerminals) {
    if (!On(name)) continue;
    model_.FillJunk(5);
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c)
        grid.cells[r][c] = DeviceCell{static_cast<uint8_t>(r * 80 + c), static_cast<uint8_t>(c + r)};
    grid.cursorColumn = 40;
    grid.cursorRow = 12;
    Frame();
    ExpectShowsGrid();
    if (model_render::Has(entry_, "rmam") && model_render::Has(entry_, "smam") && entry_.autowrap &&
        !entry_.wrapDeferred) {
      EXPECT_FALSE(model_.Autowrap()) << name << ": the grid wraps itself";
    } else {
      EXPECT_EQ(model_.Autowrap(), entry_.autowrap) << name << ": autowrap as it was";
    }
    EXPECT_EQ(Frame(), "") << name;
  }
}

// A blank screen without bce: every blank written, each row reached from
// the end of the last by the entry's own CR and LF.
TEST_F(Render, BlankScreenIsWrittenAsSpacesInItsColours) {
  std::string rows = std::string(80, ' ');
  for (int r = 1; r < 25; ++r) rows += "\r\n" + std::string(80, ' ');
  ASSERT_TRUE(On("built-in"));
  EXPECT_EQ(Frame(), "\x1b[H\x1b[0;97;44m" + rows + "\x1b[H");
  ExpectShowsGrid();
}

TEST_F(Render, OneChangedCellIsOneMoveAndOneGlyph) {
  struct Case {
    const char* terminal;
    std::string bytes;
  } cases[] = {
      {"built-in", "\x1b[6;11HX\x1b[H"},
      {"linux", "\x1b[6;11HX\x1b[H"},
      {"vt52", "\x1bY%*X\x1bH"},  // row and column as characters from the space
  };
  for (const Case& c : cases) {
    if (!On(c.terminal)) continue;
    Frame();
    Write(10, 5, "X");
    EXPECT_EQ(Frame(), c.bytes) << c.terminal;
    ExpectShowsGrid();
  }
}

TEST_F(Render, ColourIsSentOnlyWhereItChanges) {
  ASSERT_TRUE(On("built-in"));
  Frame();
  Write(0, 3, "abc", 0x1E);
  Write(3, 3, "de", 0x1E);
  EXPECT_EQ(Frame(), "\n\n\n\x1b[93mabcde\x1b[H");
  Write(0, 4, "f", 0x1E);
  EXPECT_EQ(Frame(), "\n\n\n\nf\x1b[H") << "the terminal is still in yellow";
  Write(0, 5, "g", 0x4E);
  EXPECT_EQ(Frame(), "\x1b[5B\x1b[41mg\x1b[H") << "background alone";
  ExpectShowsGrid();
}

// Eight colours: the bright foregrounds are bold, and only sgr0 turns bold
// off, so a dark foreground after a bright one starts from it.
TEST_F(Render, BrightIsBoldOnEightColours) {
  if (!On("linux")) GTEST_SKIP() << "the database lacks linux";
  std::string first = Frame();
  EXPECT_NE(first.find("\x1b[0;1;37;44m\x0f"), std::string::npos) << "sgr0's SGR joined with the colours, then its SI";
  Write(0, 3, "a", 0x1E);  // bright yellow: still bold
  Write(1, 3, "b", 0x17);  // grey: bold off
  Write(2, 3, "c", 0x9F);  // blinking bright white
  EXPECT_EQ(Frame(),
            "\n\n\n\x1b[33ma\x1b[0;37;44m\x0f"
            "b\x1b[1;5mc\x1b[H");
  ExpectShowsGrid();
  EXPECT_TRUE(model_.Cell(0, 3).bold);
  EXPECT_FALSE(model_.Cell(1, 3).bold);
  EXPECT_TRUE(model_.Cell(2, 3).bold && model_.Cell(2, 3).blink);
}

TEST_F(Render, SixteenColoursMapToAnsiWithRedAndBlueSwapped) {
  const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (const char* name : {"built-in", "linux"}) {
    if (!On(name)) continue;
    bool eight = std::string(name) == "linux";
    for (int colour = 0; colour < 16; ++colour) {
      NewGrid(80, 25, 0x1F);
      Frame();
      Write(0, 1, "x", static_cast<uint8_t>(0x10 | colour));
      std::string sgr;
      if (colour == 15)
        sgr = "";
      else if (!eight)
        sgr = "\x1b[" + std::to_string((colour < 8 ? 30 : 90) + kAnsi[colour & 7]) + "m";
      else if (colour < 8)
        sgr = "\x1b[0;" + std::to_string(30 + kAnsi[colour]) + ";44m\x0f";
      else
        sgr = "\x1b[" + std::to_string(30 + kAnsi[colour & 7]) + "m";
      EXPECT_EQ(Frame(), "\n" + sgr + "x\x1b[H") << name << " foreground " << colour;
      ExpectShowsGrid();
    }
    for (int colour = 0; colour < 8; ++colour) {
      NewGrid(80, 25, 0x07);
      Frame();
      Write(0, 1, "x", static_cast<uint8_t>(colour << 4 | 0x07));
      std::string sgr = colour == 0 ? "" : "\x1b[" + std::to_string(40 + kAnsi[colour]) + "m";
      EXPECT_EQ(Frame(), "\n" + sgr + "x\x1b[H") << name << " background " << colour;
    }
  }
}

TEST_F(Render, BlinkIsBlinkAndEndedBySgr0) {
  ASSERT_TRUE(On("built-in"));
  Frame();
  Write(0, 1, "a", 0x9E);
  Write(1, 1, "b", 0x1E);
  EXPECT_EQ(Frame(), "\n\x1b[5;93ma\x1b[0;93;44mb\x1b[H");
  ExpectShowsGrid();
  EXPECT_TRUE(model_.Cell(0, 1).blink);
  EXPECT_FALSE(model_.Cell(1, 1).blink);
}

// SGRs are joined where the strings are plain SGRs, or an SGR beside
// strings that designate or shift a character set (xterm's sgr0), which go
// where they stand; a string that holds anything else goes as it stands.
TEST_F(Render, OnlyPlainSgrStringsAreJoined) {
  if (!On("xterm-256color")) GTEST_SKIP() << "the database lacks xterm-256color";
  ModelEntry entry = entry_;
  entry.colors = 8;
  entry.strings["setaf"] = "\x1b(B\x1b[3%p1%dm";
  entry.strings["setab"] = "\x1b[4%p1%dm\x0f";
  OnEntry(entry);
  EXPECT_NE(Frame().find("\x1b(B\x1b[0;1;37;44m\x1b(B\x0f"), std::string::npos) << "one SGR, the rest in order";
  ExpectShowsGrid();
  entry.strings["setaf"] = "\x1b[?5h\x1b[3%p1%dm";
  entry.strings["setab"] = "\x1b[4%p1%dm\x1b[?5l";
  OnEntry(entry);
  EXPECT_NE(Frame().find("\x1b(B\x1b[0;1m\x1b[?5h\x1b[37m\x1b[44m\x1b[?5l"), std::string::npos)
      << "sgr0 and bold joined, the colours as they stand";
  ExpectShowsGrid();
}

TEST_F(Render, BellsRingAsBel) {
  ASSERT_TRUE(On("built-in"));
  Frame();
  EXPECT_EQ(Frame(2), "\a\a");
  EXPECT_EQ(Frame(16), std::string(16, '\a'));
}

TEST_F(Render, ControlBytesAreDrawnAsGlyphsNeverSent) {
  for (const std::string& name : kTerminals)
    for (bool utf8 : {true, false}) {
      if (!On(name, 33, 1, utf8)) continue;
      NewGrid(33, 1);
      for (int b = 0; b < 32; ++b) grid.cells[0][b] = DeviceCell{static_cast<uint8_t>(b), 0x1F};
      grid.cells[0][32] = DeviceCell{127, 0x1F};
      Frame();
      ExpectShowsGrid();  // a control sent raw is a fault, and its cell unpainted
    }
}

TEST_F(Render, SmallerTerminalIsClippedAndCursorClamped) {
  for (const char* name : {"built-in", "vt52", "ansi"}) {
    if (!On(name, 60, 20)) continue;
    for (int r = 0; r < 25; ++r) Write(0, r, std::string(80, static_cast<char>('A' + r)));
    grid.cursorColumn = 79;
    grid.cursorRow = 24;
    Frame();
    ExpectShowsGrid();
    EXPECT_EQ(model_.CursorColumn(), 59) << name;
    EXPECT_EQ(model_.CursorRow(), 19) << name;
  }
}

TEST_F(Render, CursorOffTheGridIsClampedForDisplay) {
  ASSERT_TRUE(On("built-in"));
  grid.cursorColumn = 80;
  grid.cursorRow = 3;
  Frame();
  EXPECT_EQ(model_.CursorColumn(), 79);
  EXPECT_EQ(model_.CursorRow(), 3);
  grid.cursorColumn = -5;
  grid.cursorRow = 99;
  Frame();
  EXPECT_EQ(model_.CursorColumn(), 0);
  EXPECT_EQ(model_.CursorRow(), 24);
}

TEST_F(Render, ShortUnchangedGapIsResentRatherThanJumped) {
  ASSERT_TRUE(On("built-in"));
  Write(0, 2, "abcdefgh");
  Frame();
  Write(0, 2, "X");
  Write(3, 2, "Y");
  EXPECT_EQ(Frame(), "\n\nXbcY\x1b[H");
  ExpectShowsGrid();
  // The cursor's own place, behind a prompt, is reached the same way: the
  // blank between re-sent where that is cheaper than the move.
  Write(10, 2, "> ");
  grid.cursorColumn = 12;
  grid.cursorRow = 2;
  EXPECT_EQ(Frame(), "\x1b[3;11H> ");
  ExpectShowsGrid();
}

TEST_F(Render, InvalidatedFrontRepaintsEverything) {
  ASSERT_TRUE(On("built-in"));
  Frame();
  RenderInvalidate(&front);
  model_.Reset(entry_, 80, 25, true);
  EXPECT_GT(Frame().size(), 80u * 25u);
  ExpectShowsGrid();
}

// What the front knows of a grid of one width says nothing at another,
// even where nobody invalidated it: here the narrower grid holds, cell for
// cell, what the first frame's rows would read as at the new width.
TEST_F(Render, FrontOfAnotherWidthIsNotTrusted) {
  for (const char* name : {"built-in", "xterm-256color"}) {
    ASSERT_TRUE(On(name));
    for (int r = 0; r < 25; ++r) Write(0, r, std::string(80, static_cast<char>('A' + r)));
    Frame();
    grid.columns = 60;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 60; ++c) grid.cells[r][c] = DeviceCell{static_cast<uint8_t>('A' + (r * 60 + c) / 80), 0x1F};
    Frame();
    ExpectShowsGrid();
  }
}

// The cheapest move is the entry's: each string costs its own length.
TEST_F(Render, TheCheapestMoveIsTheEntrysOwn) {
  struct Case {
    const char* terminal;
    int fromColumn, fromRow, column, row;
    std::string move;
  } cases[] = {
      {"xterm-256color", 70, 3, 5, 3, "\x1b[6G"},  // hpa, shorter than cub or CR and cuf
      {"vt100", 70, 3, 5, 3, "\r\x1b[5C"},         // no hpa
      {"vt52", 70, 3, 5, 3, "\x1bY#%"},            // cuf1 only: cup is shorter
      {"xterm-256color", 10, 5, 10, 4, "\x1bM"},   // ri, shorter than cuu1
      {"ansi", 10, 5, 10, 4, "\x1b[A"},            // no ri
      {"vt52", 10, 5, 10, 4,
       "\x1b"
       "A"},                                          // cuu1 ties with ri
      {"vt52", 10, 5, 10, 8, "\n\n\n"},               // ind is LF; cud1 is ESC B
      {"ansi", 10, 5, 10, 15, "\x1b[10B"},            // cud, shorter than ten LFs
      {"screen-256color", 10, 20, 10, 5, "\x1b[6d"},  // vpa
  };
  for (const Case& c : cases) {
    if (!On(c.terminal)) continue;
    grid.cursorColumn = c.fromColumn;
    grid.cursorRow = c.fromRow;
    Frame();
    Write(c.column, c.row, "X");
    grid.cursorColumn = c.column + 1;
    grid.cursorRow = c.row;
    EXPECT_EQ(Frame(), c.move + "X") << c.terminal << " from " << c.fromColumn << "," << c.fromRow;
    ExpectShowsGrid();
  }
}

// Session-like frames: random edits, rows of picks, and now and then the
// whole screen changed (cleared to one colour, or filled). After each frame
// the terminal shows exactly the grid, and nothing outside its entry
// reached it. Returns every frame's bytes.
std::string SessionLikeFrames(Render* test, const ModelTerminal& model, const ModelEntry& entry, bool utf8) {
  const uint8_t kAttributes[] = {0x1F, 0x1E, 0x9F, 0x0F, 0x4F, 0x17, 0x0E, 0xF1};
  std::mt19937 random(8);
  auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  std::string all;
  for (int frame = 0; frame < 200; ++frame) {
    if (pick(15) == 0) {
      uint8_t attribute = kAttributes[pick(8)];
      bool fill = pick(3) == 0;
      for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
          grid.cells[r][c] = DeviceCell{static_cast<uint8_t>(fill ? 33 + pick(200) : ' '), attribute};
    }
    for (int edits = pick(12); edits > 0; --edits) {
      int row = pick(25), column = pick(80);
      int length = std::min(pick(pick(3) ? 12 : 80) + 1, 80 - column);
      uint8_t attribute = kAttributes[pick(8)];
      bool blanks = pick(2);
      for (int k = 0; k < length; ++k) {
        uint8_t character = blanks ? (pick(4) ? ' ' : 0) : static_cast<uint8_t>(pick(256));
        uint8_t shade = blanks ? static_cast<uint8_t>((attribute & 0x70) | pick(16) | (pick(2) << 7)) : attribute;
        grid.cells[row][column + k] = DeviceCell{character, shade};
      }
    }
    grid.cursorColumn = pick(82) - 1;
    grid.cursorRow = pick(26);
    all += test->Frame();
    EXPECT_EQ(Mismatch(model, entry, grid, utf8), "") << "frame " << frame;
    if (::testing::Test::HasFailure()) break;
  }
  return all;
}

TEST_F(Render, SessionLikeFramesAlwaysShowTheGrid) {
  for (const std::string& name : kTerminals)
    for (bool utf8 : {true, false}) {
      if (!On(name, 80, 25, utf8)) continue;
      SCOPED_TRACE(name + (utf8 ? " UTF-8" : " ASCII"));
      model_.FillJunk(11);
      SessionLikeFrames(this, model_, entry_, utf8);
    }
}

// Entries of the forms the common ones lack, read on the model terminal.
// A move's cost, counted from its format where that is of the common form,
// is the length of its expansion, for every parameter a frame can ask, on
// entries of every form: %i or not, %i after a parameter, a parameter
// twice, padding, a code beyond the common form.
TEST_F(Render, MoveCostsAreTheExpansionsLengths) {
  std::vector<TerminalDescription> descriptions = {DescBuiltIn()};
  for (const std::string& name : kTerminals)
    if (std::optional<ModelEntry> entry = name == "built-in" ? std::nullopt : ModelEntryFromDatabase(name))
      descriptions.push_back(model_render::DescriptionOf(*entry));
  ModelEntry odd = model_render::BuiltInEntry();
  odd.strings["cup"] = "\x1b[%p1%d;%p2%dH";
  odd.strings["hpa"] = "\x1b[%p1%d%iG";
  odd.strings["vpa"] = "\x1b[%i%p1%d;%p1%dd$<5>";
  odd.strings["cuf"] = "\x1b[%p1%{1}%+%dC";
  odd.strings["ech"] = "%p1%dX%p2%d";
  descriptions.push_back(model_render::DescriptionOf(odd));
  for (const TerminalDescription& d : descriptions) {
    ASSERT_TRUE(RenderMoveReserve(d.moveLimit));
    RenderMoveCacheFor(d);
    for (int capability = kDescCup; capability <= kDescIch; ++capability)
      for (int p1 : {0, 1, 8, 9, 10, 79, 98, 99, 100, 254, 255, 256, 1000})
        for (int p2 : {0, 9, 99, 255, 300}) {
          if (capability != kDescCup && p2 != 0) continue;
          ASSERT_EQ(RenderMoveCost(d, capability, p1, p2), RenderMoveExpansion(d, capability, p1, p2).size())
              << DescCapabilityName(static_cast<DescCapability>(capability)) << " " << p1 << " " << p2 << ": "
              << ::testing::PrintToString(DescFormatText(d, capability));
        }
  }
}

TEST_F(Render, EntriesOfEveryLengthAndForm) {
  std::optional<ModelEntry> xterm = ModelEntryFromDatabase("xterm-256color");
  if (!xterm) GTEST_SKIP() << "the database lacks xterm-256color";
  struct Case {
    const char* name;
    ModelEntry entry;
    int columns, rows;
    std::vector<std::string> holds;  // what the frames send
    std::vector<std::string> lacks;  // what they never send
  } cases[] = {
      {"xterm-direct",
       model_render::XtermDirect(*xterm),
       80,
       25,
       {"\x1b[38:2::255:255:255m", "\x1b[48:2::0:0:170m"},
       {"\x1b[44m", "\x1b[34m"}},
      {"viewdata", model_render::Viewdata(), 40, 24, {"\x14", "\x11"}, {}},
      {"st52-color",
       model_render::St52Color(),
       80,
       25,
       {"\x1b"
        "b?",
        "\x1b"
        "c4"},
       {}},
      {"tek4105a",
       model_render::Tek4105a(),
       80,
       25,
       {"\x1b%!0\x1bTD00\x1b%!1", "\x1b%!0\x1bTD10\x1b%!1"},
       {"\x1b"
        "0\x1bTD00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnEntry(c.entry, c.columns, c.rows, c.name);
    EXPECT_TRUE(description_.placesCursor);
    EXPECT_EQ(description_.colours != kDescNoColours, model_render::ColoursOf(c.entry) > 0);
    model_.FillJunk(12);
    std::string all = SessionLikeFrames(this, model_, entry_, true);
    for (const std::string& held : c.holds)
      EXPECT_NE(all.find(held), std::string::npos) << ::testing::PrintToString(held);
    for (const std::string& lacked : c.lacks)
      EXPECT_EQ(all.find(lacked), std::string::npos) << ::testing::PrintToString(lacked);
  }
}

// Direct colour where the entry says Tc, or COLORTERM says truecolor or
// 24bit over xterm's colour strings: blue is 0000AA and bright white
// FFFFFF in ECMA-48's form, on every frame of a session; elsewhere the
// palette numbers, and NO_COLOR's no colours still win.
TEST_F(Render, DirectColourWhereTheEntryOrTheEnvironmentSaysSo) {
  std::optional<ModelEntry> xterm = ModelEntryFromDatabase("xterm-256color");
  if (!xterm) GTEST_SKIP() << "the database lacks xterm-256color";
  ModelEntry tc = *xterm, truecolor = *xterm, eight = *xterm, otherForm = *xterm, bare = *xterm;
  tc.tc = true;
  truecolor.colourTerm = "truecolor";
  eight.colourTerm = "24bit";
  eight.colors = 8;
  eight.strings["setaf"] = "\x1b[3%p1%dm";
  eight.strings["setab"] = "\x1b[4%p1%dm";
  otherForm.colourTerm = "truecolor";
  otherForm.strings["setaf"] = "\x1b[38;5;%p1%dm";
  otherForm.strings["setab"] = "\x1b[48;5;%p1%dm";
  bare.colourTerm = "yes";
  struct Case {
    const char* name;
    const ModelEntry& entry;
    bool direct;
  } cases[] = {{"Tc", tc, true},
               {"COLORTERM=truecolor", truecolor, true},
               {"COLORTERM=24bit on eight colours", eight, true},
               {"COLORTERM over other colour strings", otherForm, false},
               {"COLORTERM of another value", bare, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnEntry(c.entry);
    EXPECT_EQ(description_.directColour, c.direct);
    model_.FillJunk(4);
    std::string all = SessionLikeFrames(this, model_, entry_, true);
    EXPECT_EQ(all.find("38;2") != std::string::npos, c.direct);
    if (c.direct) {
      EXPECT_NE(all.find("38;2;255;255;255"), std::string::npos);
      EXPECT_NE(all.find("48;2;0;0;170"), std::string::npos);
    }
  }
  OnEntry(truecolor);
  DescDropColours(&description_);
  NewGrid(80, 25);
  Write(0, 3, "text", 0x1E);
  EXPECT_EQ(Frame().find("38;2"), std::string::npos) << "NO_COLOR";
}

// Whether bytes hold an SGR: ESC [, digits and semicolons, m.
bool HasSgr(const std::string& bytes) {
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && bytes[end] == 'm') return true;
  }
  return false;
}

// Without colours, nothing but text and moves: no SGR, no sgr0, bold or
// blink, however the colours change.
TEST_F(Render, NoColourBytesWithoutColours) {
  for (const char* name : {"vt100", "vt52"}) {
    if (!On(name)) continue;
    std::string all = Frame();
    for (uint8_t attribute : {0x1E, 0x9F, 0x0F, 0x4F, 0x17}) {
      Write(0, 3, "some text", attribute);
      Write(10, 9, "     ", attribute);
      all += Frame();
    }
    ExpectShowsGrid();
    EXPECT_FALSE(HasSgr(all)) << name;
    for (const char* capability : {"sgr0", "bold", "blink"}) {
      if (!Sent(capability).empty()) {
        EXPECT_EQ(all.find(Sent(capability)), std::string::npos) << name << " " << capability;
      }
    }
    // A colour changed alone shows nothing new.
    Write(0, 3, "some text", 0x2A);
    EXPECT_EQ(Frame(), "") << name;
  }
}

// Where no colour is ever sent, an erase leaves just the blanks the grid
// asks for, with bce or without: the start screen costs the few bytes of
// its text and moves, as on a terminal that erases in colour, rather than
// a space for every blank.
void StartScreen() {
  Write(22, 1, "Pick 6 TAVEK Random Number Generator");
  Write(28, 4, "Version 3.0 - 12/05/93");
  Write(19, 6, "Enter the Upper Number of your TAVEK > ");
  grid.cursorColumn = 58;
  grid.cursorRow = 6;
}

TEST_F(Render, WithoutColoursBlanksAreErased) {
  ASSERT_TRUE(On("xterm-256color"));
  StartScreen();
  size_t xterm = Frame().size();
  std::optional<ModelEntry> plainXterm = ModelEntryFromDatabase("xterm-256color");
  plainXterm->colors = 0;
  struct Case {
    const char* name;
    std::optional<ModelEntry> entry;
  } cases[] = {{"vt100", ModelEntryFromDatabase("vt100")},
               {"vt52", ModelEntryFromDatabase("vt52")},
               {"adm3a", ModelEntryFromDatabase("adm3a")},
               {"xterm-256color without colours", plainXterm}};
  for (const Case& c : cases) {
    if (!c.entry) continue;
    OnEntry(*c.entry, 80, 25, c.name);
    model_.FillJunk(5);
    StartScreen();
    std::string bytes = Frame();
    ExpectShowsGrid();
    EXPECT_NE(bytes.find(Sent("clear")), std::string::npos) << c.name << ": " << bytes;
    EXPECT_LT(bytes.size(), xterm + 40) << c.name << ": " << bytes;
    // A run of blanks to the row's end, erased where that is shorter.
    Write(60, 10, "some words");
    Frame();
    Write(60, 10, "          ");
    bytes = Frame();
    ExpectShowsGrid();
    if (!Sent("el").empty()) {
      EXPECT_NE(bytes.find(Sent("el")), std::string::npos) << c.name << ": " << bytes;
    }
  }
}

// A user's NO_COLOR: a terminal with colours drawn as one without, its
// erases included.
TEST_F(Render, ColoursDroppedDrawAsWithoutColours) {
  std::optional<ModelEntry> xterm = ModelEntryFromDatabase("xterm-256color");
  if (!xterm) GTEST_SKIP() << "the database lacks xterm-256color";
  ModelEntry entry = *xterm;
  entry.colors = 0;  // the model shows no colours either
  OnEntry(entry);
  description_ = model_render::DescriptionOf(*xterm);
  DescDropColours(&description_);
  model_.FillJunk(7);
  StartScreen();
  std::string all = Frame();
  Write(0, 12, "bright", 0x1E);
  Write(0, 13, "blinking", 0x9F);
  all += Frame();
  ExpectShowsGrid();
  EXPECT_FALSE(HasSgr(all)) << all;
  EXPECT_NE(all.find("\x1b[H\x1b[2J"), std::string::npos) << all;
  RenderRestore(&description_, &front, &out);
  EXPECT_EQ(std::string(out.bytes, out.size), "\x1b(B\x1b[m") << "sgr0 alone gives plain text back";
}

TEST_F(Render, BlankScreenOnATerminalThatErasesInColourIsOneClear) {
  struct Case {
    const char* terminal;
    std::string bytes;
  } cases[] = {
      {"xterm-256color", "\x1b(B\x1b[0;97;44m\x1b[H\x1b[2J\x1b[?12l\x1b[?25h"},
      {"linux", "\x1b[0;1;37;44m\x0f\x1b[H\x1b[J\x1b[?25h\x1b[?0c"},
  };
  for (const Case& c : cases) {
    if (!On(c.terminal)) continue;
    EXPECT_EQ(Frame(), c.bytes) << c.terminal;
    ExpectShowsGrid();
  }
}

// A run of blanks costs its erase or its spaces, whichever is fewer bytes;
// only a terminal that erases in colour is offered the erase. One erase
// may reach over text drawn after it to the blanks beyond, where that
// saves their own erase, but never over a cell it would lose.
TEST_F(Render, BlankRunsAreErasedOnlyWhereThatIsCheaper) {
  std::optional<ModelEntry> xterm = ModelEntryFromDatabase("xterm-256color");
  if (!xterm) GTEST_SKIP() << "the database lacks xterm-256color";
  ModelEntry withoutEch = *xterm;
  withoutEch.strings.erase("ech");
  struct Case {
    const char* name;
    std::optional<ModelEntry> entry;
    int column;
    std::string before, after;  // on row 3 from column
    std::string bytes;
  } cases[] = {
      {"to the line's end: el", xterm, 10, "hello", "     ", "\x1b[4;11H\x1b[K\x1b[H"},
      {"inside the line: ech", xterm, 0, "abc" + std::string(20, '-') + "xyz", "abc" + std::string(20, ' ') + "xyz",
       "\x1b[4;4H\x1b[20X\x1b[H"},
      {"too short to erase", xterm, 0, "abcdef", "a  def", "\x1b[4;2H  \x1b[H"},
      {"over new text to the line's end: one el", xterm, 6, std::string(30, '-'),
       std::string(9, ' ') + "new text" + std::string(13, ' '), "\x1b[4;7H\x1b[K\x1b[9Cnew text\x1b[H"},
      {"over new text inside the line: one ech", xterm, 0, std::string(30, '-') + "kept",
       std::string(10, ' ') + "new" + std::string(17, ' ') + "kept", "\n\n\n\x1b[30X\x1b[10Cnew\x1b[H"},
      {"not over text that stays", xterm, 0, std::string(10, '-') + "kept" + std::string(10, '-'),
       std::string(10, ' ') + "kept" + std::string(10, ' '), "\n\n\n\x1b[10X\x1b[14C\x1b[K\x1b[H"},
      {"no ech: written", withoutEch, 0, "abc" + std::string(20, '-') + "xyz", "abc" + std::string(20, ' ') + "xyz",
       "\x1b[4;4H" + std::string(20, ' ') + "\x1b[H"},
      {"no bce: written", ModelEntryFromDatabase("screen-256color"), 10, "hello", "     ", "\x1b[4;11H     \x1b[H"},
      {"built-in: written", model_render::BuiltInEntry(), 10, "hello", "     ", "\x1b[4;11H     \x1b[H"},
  };
  for (const Case& c : cases) {
    if (!c.entry) continue;
    OnEntry(*c.entry);
    Write(c.column, 3, c.before);
    Frame();
    Write(c.column, 3, c.after);
    EXPECT_EQ(Frame(), c.bytes) << c.name;
    ExpectShowsGrid();
  }
}

// A new screen over a full one: on a terminal that erases in colour, one
// clear and the few new cells instead of a row's erase each.
TEST_F(Render, ScreenMostlyClearedStartsWithAClear) {
  for (const char* name : {"xterm-256color", "linux", "screen-256color"}) {
    if (!On(name)) continue;
    for (int r = 0; r < 25; ++r) Write(0, r, std::string(80, static_cast<char>('A' + r)));
    Frame();
    for (int r = 0; r < 25; ++r) Write(0, r, std::string(80, ' '));
    Write(24, 0, "Title");
    std::string bytes = Frame();
    ExpectShowsGrid();
    if (entry_.erasesInColour) {
      EXPECT_NE(bytes.find(Sent("clear")), std::string::npos) << name << ": " << bytes;
      EXPECT_LT(bytes.size(), 60u) << name << ": " << bytes;
    } else {
      EXPECT_GT(bytes.size(), 80u * 25u) << name << ": without bce every blank is written";
    }
  }
}

// The next screen of picks: the title stays, everything below it goes. An
// erase from the row under the title keeps the title from being sent again.
TEST_F(Render, FreshScreenUnderAnUnchangedTitleErasesBelowIt) {
  for (const char* name : {"xterm-256color", "linux"}) {
    if (!On(name)) continue;
    Write(23, 0, "Title");
    for (int r = 2; r < 22; ++r) Write(14, r, "12   -   34   -   56");
    Write(6, 24, "the message");
    Frame();
    for (int r = 2; r < 25; ++r) Write(0, r, std::string(80, ' '));
    Write(14, 2, "98   -   76   -   54");
    Write(6, 24, "the prompt");
    std::string bytes = Frame();
    ExpectShowsGrid();
    EXPECT_EQ(bytes.find("Title"), std::string::npos) << name << ": " << bytes;
    EXPECT_NE(bytes.find(Sent("ed")), std::string::npos) << name << ": " << bytes;
    EXPECT_EQ(bytes.find(Sent("clear")), std::string::npos) << name << ": " << bytes;
  }
}

TEST_F(Render, BlanksThatLookAlikeAreNotRedrawn) {
  for (const std::string& name : kTerminals) {
    if (!On(name)) continue;
    Frame();
    grid.cells[2][0] = DeviceCell{' ', 0x1E};  // another foreground
    grid.cells[2][1] = DeviceCell{0, 0x1F};    // byte 0, drawn as a space
    grid.cells[2][2] = DeviceCell{' ', 0x9F};  // blinking
    EXPECT_EQ(Frame(), "") << name;
    grid.cells[2][3] = DeviceCell{' ', 0x2F};  // another background: seen only in colour
    EXPECT_EQ(Frame().empty(), model_render::ColoursOf(entry_) == 0) << name;
    ExpectShowsGrid();
  }
}

// The cursor is hidden while a frame writes more than one row and then goes
// back to its place; it stays where writing leaves it at its place, where
// one row changes, and where the restore follows; a cursor nothing is known
// of is shown.
TEST_F(Render, CursorIsHiddenWhileMoreThanOneRowIsDrawn) {
  if (!On("xterm-256color")) GTEST_SKIP() << "the database lacks xterm-256color";
  EXPECT_TRUE(Frame().ends_with("\x1b[?12l\x1b[?25h")) << "shown, where nothing was known";
  EXPECT_EQ(model_.Faults().size(), 0u);
  Write(0, 3, "one");
  Write(0, 9, "two");
  std::string bytes = Frame();
  EXPECT_EQ(bytes.rfind("\x1b[?25l", 0), 0u) << bytes;
  EXPECT_TRUE(bytes.ends_with("\x1b[?12l\x1b[?25h")) << bytes;
  ExpectShowsGrid();
  Write(0, 4, "three");
  EXPECT_EQ(Frame(), "\n\n\n\nthree\x1b[H") << "one row: the cursor stays";
  Write(0, 5, "six");
  Write(0, 6, "seven");
  grid.cursorColumn = 5;
  grid.cursorRow = 6;
  EXPECT_EQ(Frame(), "\x1b[5Bsix\r\nseven") << "written up to its place";
  Write(0, 7, "eight");
  Write(0, 8, "nine");
  RenderTarget last = Target();
  last.restoreFollows = true;
  RenderFrame(grid, 0, &front, last, &out);
  model_.Play(out.bytes, out.size);
  EXPECT_EQ(std::string(out.bytes, out.size), "\r\neight\r\nnine\x1b[7;6H") << "the restore follows";
  ExpectShowsGrid();
  ASSERT_TRUE(On("built-in"));
  Frame();
  Write(0, 5, "four");
  Write(0, 6, "five");
  EXPECT_EQ(Frame().find("\x1b[?25l"), std::string::npos) << "the built-in dialect hides nothing";
}

// On a terminal larger than the grid, the cells the grid doesn't cover show
// nothing of an earlier picture: blank, in the default colours, at any
// width the grid's sizes could not hold.
TEST_F(Render, LargerTerminalIsErasedOutsideTheGrid) {
  for (auto [columns, rows] : {std::pair(100, 30), std::pair(300, 100)})
    for (const std::string& name : kTerminals) {
      if (!On(name, columns, rows)) continue;
      model_.FillJunk(3);
      Write(10, 5, "hello");
      Write(0, 24, std::string(80, 'x'));
      Frame();
      ExpectShowsGrid();
      for (int r = 0; r < rows; ++r)
        for (int c = r < 25 ? 80 : 0; c < columns; ++c) {
          ASSERT_EQ(model_.Cell(c, r).glyph, U' ') << name << " " << c << "," << r;
          ASSERT_EQ(model_.Cell(c, r).background, kModelDefault) << name << " " << c << "," << r;
        }
    }
}

// On a larger terminal, the outside erased in the default colours, the
// picture's colours then follow without a second sgr0; a row of blanks
// and text is erased once, at the grid's width, no el reaching it.
TEST_F(Render, LargerTerminalTakesTheColoursOnceAndErasesARowOnce) {
  if (!On("xterm-256color", 100, 30)) GTEST_SKIP() << "the database lacks xterm-256color";
  std::string first = Frame();
  ExpectShowsGrid();
  size_t sgr0 = first.find("\x1b(B\x1b[m");
  ASSERT_NE(sgr0, std::string::npos) << first;
  EXPECT_EQ(first.find("\x1b[m", sgr0 + 5), std::string::npos) << "sgr0 once: " << first;
  EXPECT_EQ(first.find("\x1b[0;"), std::string::npos) << first;
  Write(0, 3, std::string(80, '-'));
  Frame();
  Write(0, 3, std::string(22, ' ') + std::string(36, 'T') + std::string(22, ' '));
  EXPECT_EQ(Frame(), "\n\n\n\x1b[80X\x1b[22C" + std::string(36, 'T') + "\x1b[H");
  ExpectShowsGrid();
}

// The largest size a terminal reports: the room made for the grid's 80 x 25
// is all a frame, the notice and the way out take, whatever the size.
TEST_F(Render, TheLargestTerminalTakesNoMoreRoomThanTheGrid) {
  ASSERT_TRUE(On("xterm-256color", 80, 25));
  RenderTarget target{65535, 65535, true, &description_};
  RenderFrame(grid, 16, &front, target, &out);
  EXPECT_FALSE(out.overflow);
  std::string bytes(out.bytes, out.size);
  EXPECT_NE(bytes.find("\x1b[H\x1b[2J"), std::string::npos) << "the whole screen erased";
  EXPECT_LT(bytes.size(), 4000u);
  RenderNotice("pick6 needs 80 x 25", 16, &front, target, &out);
  EXPECT_FALSE(out.overflow);
  RenderBelowPicture(&description_, 65535, &front, &out);
  EXPECT_EQ(std::string(out.bytes, out.size), "\x1b(B\x1b[m\x1b[65535;1H\r\n");
}

// A terminal that wraps as soon as its last column is written, and can't
// turn that off: its bottom-right cell is written one column to the left
// and pushed into place by inserting the glyph that belongs there, by
// whichever way of inserting the entry gives; where it gives none, the
// cell is left.
TEST_F(Render, TheBottomRightCellOfATerminalThatWrapsAtOnce) {
  std::optional<ModelEntry> ansi = ModelEntryFromDatabase("ansi");
  if (!ansi) GTEST_SKIP() << "the database lacks ansi";
  ModelEntry withIch1 = *ansi, withInsertMode = *ansi, withNone = *ansi;
  withIch1.strings["ich1"] = "\x1b[@";
  withInsertMode.strings.erase("ich");
  withInsertMode.strings["smir"] = "\x1b[4h";
  withInsertMode.strings["rmir"] = "\x1b[4l";
  withNone.strings.erase("ich");
  struct Case {
    const char* name;
    const ModelEntry& entry;
    std::string insert;  // the bytes that insert 'y' before the corner's 'z'
  } cases[] = {{"ansi: ich", *ansi, "\x1b[1@y"},
               {"ich1", withIch1, "\x1b[@y"},
               {"insert mode", withInsertMode, "\x1b[4hy\x1b[4l"},
               {"no way", withNone, ""}};
  for (const Case& c : cases) {
    OnEntry(c.entry);
    model_.FillJunk(9);
    for (int r = 0; r < 25; ++r) Write(0, r, std::string(80, static_cast<char>('a' + r)));
    Write(79, 24, "z", 0x4E);
    grid.cursorColumn = 5;
    std::string bytes = Frame();
    ExpectShowsGrid();  // no scroll among the faults
    EXPECT_EQ(model_.Cell(78, 24).glyph, U'y') << c.name;
    if (c.insert.empty()) {
      EXPECT_NE(model_.Cell(79, 24).glyph, U'z') << c.name << ": left as it was";
      continue;
    }
    EXPECT_NE(bytes.find(c.insert), std::string::npos) << c.name << ": " << bytes;
    EXPECT_EQ(model_.Cell(79, 24).glyph, U'z') << c.name;
    EXPECT_EQ(model_.Cell(79, 24).background, 4) << c.name << ": in its own colours";
    EXPECT_EQ(model_.Cell(78, 24).background, 1) << c.name;
    // Changed on its own, the corner is drawn the same way.
    Write(79, 24, "Z", 0x4E);
    Frame();
    ExpectShowsGrid();
    EXPECT_EQ(model_.Cell(79, 24).glyph, U'Z') << c.name;
  }
}

TEST_F(Render, NoticeReplacesThePictureWithOneLine) {
  const char* kText = "pick6 needs 80 x 25; this terminal is 30 x 5";
  for (const std::string& name : kTerminals) {
    if (!On(name, 30, 5)) continue;
    model_.FillJunk(4);
    Frame();
    RenderNotice(kText, 0, &front, Target(), &out);
    model_.Play(out.bytes, out.size);
    EXPECT_EQ(model_.FaultText(), "") << name;
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 30; ++c) {
        char32_t expected = r == 0 && c < 29 ? static_cast<uint8_t>(kText[c]) : U' ';
        ASSERT_EQ(model_.Cell(c, r).glyph, expected) << name << " " << c << "," << r;
        if (model_render::ColoursOf(entry_) > 0) {
          ASSERT_EQ(model_.Cell(c, r).background, kModelDefault) << name << " " << c << "," << r;
        }
      }
    EXPECT_FALSE(front.valid) << "the picture comes back whole";
    Frame();
    ExpectShowsGrid();
  }
}

// The bytes that give the terminal back, and those that leave the cursor
// on a fresh line below the picture, in each entry's own terms: each string
// once, and only where the terminal may still need it.
TEST_F(Render, RestoreAndBelowThePictureInTheEntrysTerms) {
  struct Case {
    const char* terminal;
    std::string crash;    // nothing known
    std::string restore;  // after a whole frame: the cursor is shown
    std::string below;    // then, after the move below the picture
  } cases[] = {
      {"built-in", "\x1b[m", "\x1b[m", "\x1b[m\x1b[25;1H\r\n"},
      {"xterm-256color", "\x1b(B\x1b[m\x1b[?12l\x1b[?25h", "\x1b(B\x1b[m", "\x1b(B\x1b[m\x1b[25;1H\r\n"},
      {"linux", "\x1b[m\x0f\x1b[?25h\x1b[?0c", "\x1b[m\x0f", "\x1b[m\x0f\x1b[25;1H\r\n"},
      {"vt100", "\x1b[m\x0f", "\x1b[m\x0f", "\x1b[m\x0f\x1b[25;1H\r\n"},
      {"ansi", "\x1b[0;10m", "\x1b[0;10m", "\x1b[0;10m\x1b[25;1H\r\n"},
      {"vt52", "", "", "\x1bY8 \r\n"},
  };
  for (const Case& c : cases) {
    if (!On(c.terminal)) continue;
    RenderRestore(&description_, nullptr, &out);
    EXPECT_EQ(std::string(out.bytes, out.size), c.crash) << c.terminal;
    model_.FillJunk(2);
    Write(3, 3, "text", 0x9E);
    grid.cursorColumn = 10;
    std::string frame = Frame();
    RenderRestore(&description_, &front, &out);
    EXPECT_EQ(std::string(out.bytes, out.size), c.restore) << c.terminal;
    RenderBelowPicture(&description_, 25, &front, &out);
    std::string below(out.bytes, out.size);
    EXPECT_EQ(below, c.below) << c.terminal;
    RenderRestore(&description_, &front, &out);
    std::string restore(out.bytes, out.size);
    bool wrapsAtOnce = entry_.autowrap && !entry_.wrapDeferred;
    EXPECT_EQ(restore, wrapsAtOnce ? Sent("smam") : "") << c.terminal << ": the colours reset already";
    model_.Play(below + restore);
    // The one fault: LF on the bottom row scrolls, as it is meant to.
    ASSERT_EQ(model_.Faults().size(), 1u) << c.terminal << model_.FaultText();
    EXPECT_EQ(model_.Faults()[0].what, "scrolled");
    EXPECT_EQ(model_.CursorColumn(), 0);
    EXPECT_EQ(model_.CursorRow(), 24);
    if (model_render::Has(entry_, "sgr0")) {
      EXPECT_EQ(model_.Pen(), ModelCell{}) << c.terminal;
    }
    EXPECT_TRUE(model_.CursorVisible());
    EXPECT_EQ(model_.Autowrap(), entry_.autowrap) << c.terminal;
    // Each restore string once in the whole way out.
    std::string exit = frame + below + restore;
    for (const char* capability : {"cnorm", "smam", "op"}) {
      std::string sent = Sent(capability);
      if (sent.empty()) continue;
      size_t first = exit.find(sent);
      EXPECT_TRUE(first == std::string::npos || exit.find(sent, first + 1) == std::string::npos)
          << c.terminal << ": " << capability << " twice";
    }
  }
  RenderRestore(nullptr, nullptr, &out);
  EXPECT_EQ(std::string(out.bytes, out.size), "\x1b[m") << "null: the built-in";
}

// Where sgr0 is no ECMA-48 reset, it leaves the colours as they were and op
// gives them back; where no string resets them, what can be is sent.
TEST_F(Render, RestoreSendsOpWhereSgr0LeavesTheColours) {
  ModelEntry entry = model_render::BuiltInEntry();
  entry.strings["sgr0"] = "\x1b(B";  // a character set, no SGR
  OnEntry(entry);
  model_.FillJunk(6);
  Frame();
  RenderRestore(&description_, &front, &out);
  EXPECT_EQ(std::string(out.bytes, out.size), "\x1b(B\x1b[39;49m");
  model_.Play(out.bytes, out.size);
  EXPECT_EQ(model_.Pen(), ModelCell{});
  EXPECT_EQ(model_.FaultText(), "");
}

}  // namespace
