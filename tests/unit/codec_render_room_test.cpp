// The renderer's room (RenderReserve) against hostile entries, whose strings
// make frames far longer than any real entry's: each the worst of one kind,
// a cursor move for every cell, a colour change for every cell, the frame's
// own strings around a tiny grid, the most bells. Each must fit the room
// made for it. And the room's edge: a frame exactly as long as the room
// fits; one byte more is a fault, which a build with assertions (the
// sanitizer build) reports at once, and which elsewhere overflows, writes
// nothing past the room and leaves the next frame to repaint.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "description.h"
#include "device.h"
#include "model_render.h"
#include "model_terminal.h"
#include "render.h"

namespace {

// Whether assert reports a breach of the room, as the sanitizer build's
// does, rather than the renderer flagging the frame.
#ifdef NDEBUG
constexpr bool kAsserts = false;
#else
constexpr bool kAsserts = true;
#endif

DeviceCell cells[kDeviceMaxRows][kDeviceMaxColumns];
DeviceScreen grid = {0, 0, 0, 0, true, 0, cells};
RenderFront front;
RenderOutput out;

// A front and output with no room yet, so that each test's room is the
// one RenderReserve makes for it rather than the largest made before
// (RenderReserve only ever grows it). The rooms made before are kept, as
// the renderer keeps its own.
void NoRoomYet() {
  // Never destroyed: still held at exit, when the leak check runs.
  static auto* kept = new std::vector<std::pair<RenderFront, RenderOutput>>;
  kept->emplace_back(front, out);
  front = RenderFront{};
  out = RenderOutput{};
}

// The grid columns x rows, cell by cell as cell(column, row) makes them.
template <typename Cell>
void Fill(int columns, int rows, Cell cell) {
  grid.columns = columns;
  grid.rows = rows;
  grid.cursorColumn = grid.cursorRow = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) grid.cells[r][c] = cell(c, r);
}

// A string of size bytes of filler after its start, each filler its own
// byte so that no two strings are the same.
std::string Long(const std::string& start, char filler, size_t size) { return start + std::string(size, filler); }

// A 1 x 255 terminal without autowrap: after the glyph in its only column
// the cursor's column is unknown, so every cell takes a move of its own,
// and cup's only move costs 245 bytes and more away from home.
ModelEntry LongMoves() {
  ModelEntry entry;
  entry.strings["cup"] = "%?%p1%p2%|%t" + Long("", 'm', 245) + "\x1b[%p1%d;%p2%dH%e\x1b[H%;";
  return entry;
}

// An ordinary cup, with am and xenl.
ModelEntry Ordinary() {
  ModelEntry entry;
  entry.strings["cup"] = "\x1b[%i%p1%d;%p2%dH";
  entry.autowrap = entry.wrapDeferred = true;
  return entry;
}

// Sixteen colours, each setaf and setab of 3000 bytes.
ModelEntry LongColours() {
  ModelEntry entry = Ordinary();
  entry.strings["setaf"] = Long("\x1b[38;5;%p1%dm", 'f', 3000);
  entry.strings["setab"] = Long("\x1b[48;5;%p1%dm", 'b', 3000);
  entry.colors = 16;
  return entry;
}

// The strings a repaint sends around the cells, each of 4000 bytes.
ModelEntry LongStrings() {
  ModelEntry entry = Ordinary();
  const struct {
    const char* name;
    const char* start;
    char filler;
  } kStrings[] = {{"civis", "\x1b[?25l", 'c'},
                  {"cnorm", "\x1b[?25h", 'n'},
                  {"rmam", "\x1b[?7l", 'r'},
                  {"smam", "\x1b[?7h", 's'},
                  {"clear", "\x1b[H\x1b[2J", 'e'}};
  for (const auto& string : kStrings) entry.strings[string.name] = Long(string.start, string.filler, 4000);
  return entry;
}

// Renders onto a terminal of target's size from nothing known, having
// made the room for the grid and bells; expects it to fit.
void ExpectFits(const TerminalDescription& terminal, int targetColumns, int targetRows, int bells) {
  NoRoomYet();
  ASSERT_TRUE(RenderReserve(grid.columns, grid.rows, bells, &terminal, &front, &out));
  RenderInvalidate(&front);
  RenderTarget target{targetColumns, targetRows, true, &terminal};
  RenderFrame(grid, bells, &front, target, &out);
  EXPECT_FALSE(out.overflow) << out.size << " bytes in a room of " << out.capacity;
  EXPECT_TRUE(front.valid);
  RenderNotice("pick6 needs 80 x 25", bells, &front, target, &out);
  EXPECT_FALSE(out.overflow) << "the notice";
  RenderRestore(&terminal, nullptr, &out);
  EXPECT_FALSE(out.overflow) << "the restore";
  RenderBelowPicture(&terminal, targetRows, &front, &out);
  EXPECT_FALSE(out.overflow) << "below the picture";
}

TEST(RenderRoom, AMoveForEveryCellFits) {
  TerminalDescription terminal = model_render::DescriptionOf(LongMoves());
  ASSERT_TRUE(terminal.placesCursor);
  Fill(1, kDeviceMaxRows, [](int, int) { return DeviceCell{0xDB, 0x07}; });  // a glyph of three bytes
  ExpectFits(terminal, 1, kDeviceMaxRows, 0);
  EXPECT_GT(out.size, 0u);
}

TEST(RenderRoom, AColourChangeForEveryCellFits) {
  TerminalDescription terminal = model_render::DescriptionOf(LongColours());
  ASSERT_EQ(terminal.colours, kDescSixteenColours);
  // Foreground and background both change from each cell to the next.
  Fill(80, 25, [](int c, int r) { return DeviceCell{'x', static_cast<uint8_t>((c + r) % 2 ? 0x17 : 0x42)}; });
  ExpectFits(terminal, 80, 25, 0);
}

TEST(RenderRoom, TheFramesOwnStringsAroundTheSmallestGridFit) {
  TerminalDescription terminal = model_render::DescriptionOf(LongStrings());
  // Two rows, so that the cursor is hidden; a terminal larger than the
  // grid, so that it is cleared first.
  Fill(1, 2, [](int, int) { return DeviceCell{'x', 0x07}; });
  ExpectFits(terminal, 2, 3, 0);
}

TEST(RenderRoom, TheMostBellsFit) {
  Fill(1, 1, [](int, int) { return DeviceCell{'x', 0x07}; });
  ExpectFits(DescBuiltIn(), 1, 1, 100000);
}

// A notice longer than the longest is cut to it, on a terminal wider still,
// in the room of the smallest grid.
TEST(RenderRoom, ANoticeIsCutToItsLongest) {
  Fill(1, 1, [](int, int) { return DeviceCell{'x', 0x07}; });
  NoRoomYet();
  ASSERT_TRUE(RenderReserve(1, 1, 0, nullptr, &front, &out));
  std::string text(3 * kRenderNoticeMax, 'n');
  RenderNotice(text.c_str(), 0, &front, RenderTarget{4 * static_cast<int>(kRenderNoticeMax), 1, true, nullptr}, &out);
  ASSERT_FALSE(out.overflow);
  std::string bytes(out.bytes, out.size);
  EXPECT_NE(bytes.find(std::string(kRenderNoticeMax, 'n')), std::string::npos);
  EXPECT_EQ(bytes.find(std::string(kRenderNoticeMax + 1, 'n')), std::string::npos);
}

// Makes the room for the 4 x 3 grid on terminal and renders its first
// frame, from nothing known; returns the frame's target.
RenderTarget FirstFrame(const TerminalDescription& terminal) {
  NoRoomYet();
  EXPECT_TRUE(RenderReserve(4, 3, 0, &terminal, &front, &out));
  RenderTarget target{4, 3, true, &terminal};
  RenderInvalidate(&front);
  RenderFrame(grid, 0, &front, target, &out);
  EXPECT_FALSE(out.overflow);
  return target;
}

// Bells lengthen a frame a byte each, so they make it exactly as long as
// the room, and one byte longer.
TEST(RenderRoom, AFrameOfTheWholeRoomFitsAndOneByteMoreOverflows) {
  for (const ModelEntry& entry : {LongMoves(), LongColours(), LongStrings()}) {
    TerminalDescription terminal = model_render::DescriptionOf(entry);
    Fill(4, 3, [](int c, int r) { return DeviceCell{static_cast<uint8_t>('a' + c + r), 0x17}; });
    RenderTarget target = FirstFrame(terminal);
    size_t frame = out.size;
    ASSERT_LT(frame, out.capacity);
    int bells = static_cast<int>(out.capacity - frame);

    RenderInvalidate(&front);
    RenderFrame(grid, bells, &front, target, &out);
    EXPECT_FALSE(out.overflow);
    EXPECT_EQ(out.size, out.capacity) << "the frame's bells make it the room's length";
    EXPECT_TRUE(front.valid);

    RenderInvalidate(&front);
    if (kAsserts) {
      EXPECT_DEATH(RenderFrame(grid, bells + 1, &front, target, &out), "capacity") << "one byte more";
      continue;
    }
    RenderFrame(grid, bells + 1, &front, target, &out);
    EXPECT_TRUE(out.overflow) << "one byte more";
    EXPECT_LE(out.size, out.capacity);
    EXPECT_FALSE(front.valid) << "a frame that did not fit leaves nothing known";

    RenderFrame(grid, 0, &front, target, &out);
    EXPECT_FALSE(out.overflow);
    EXPECT_EQ(out.size, frame) << "the next frame repaints whole";
  }
}

// A room cut short at every byte of a frame: the frame overflows wherever
// it would pass the room's end, in a glyph, a colour or a move, and writes
// nothing past it; with assertions, each is reported.
TEST(RenderRoom, AFrameLongerThanItsRoomWritesNothingPastIt) {
  const TerminalDescription& terminal = DescBuiltIn();
  Fill(4, 3, [](int c, int r) { return DeviceCell{0xDB, static_cast<uint8_t>((c + r) % 2 ? 0x17 : 0x42)}; });
  RenderTarget target = FirstFrame(terminal);
  const size_t frame = out.size, room = out.capacity;
  for (size_t cut = 0; cut < frame; cut += kAsserts ? frame / 4 : 1) {
    std::fill(out.bytes + cut, out.bytes + room, '#');
    out.capacity = cut;
    RenderInvalidate(&front);
    if (kAsserts) {
      EXPECT_DEATH(RenderFrame(grid, 0, &front, target, &out), "capacity") << "a room of " << cut;
      out.capacity = room;
      continue;
    }
    RenderFrame(grid, 0, &front, target, &out);
    out.capacity = room;
    ASSERT_TRUE(out.overflow) << "a room of " << cut;
    EXPECT_FALSE(front.valid);
    ASSERT_EQ(std::string(out.bytes + cut, room - cut), std::string(room - cut, '#')) << "written past " << cut;
  }
}

}  // namespace
