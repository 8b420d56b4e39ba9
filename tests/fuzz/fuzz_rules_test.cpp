// The fuzz targets' rules of what they compare and what they leave alone,
// each against cases of its own: a rule that skips too little makes a
// target fail where the product is right, one that skips too much hides a
// fault.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "device.h"
#include "fuzz_dialogue_rules.h"
#include "fuzz_keys_rules.h"
#include "fuzz_params_rules.h"
#include "model_render.h"
#include "model_terminal.h"

namespace {

// ---- fuzz_params

TEST(FuzzParamsRules, PushesAParameterFindsOnlyTheCode) {
  // Two traces through the scan: in "%'%'%p1%d" the quote moves the index from 0 to 2, the loop
  // steps to the closing quote at 3, and the "%p" at 4 is found. In "%%'%%p1%d" each "%%" is
  // stepped over as a pair, so the p after the second is text.
  struct Case {
    const char* format;
    bool pushes;
  } cases[] = {
      {"%p1%d", true},
      {"\x1b[%i%p1%d;%p2%dH", true},
      {"%p9", true},
      {"", false},
      {"%d", false},
      {"%%p1%d", false},    // the text "%p1"
      {"%'p'%c", false},    // a constant whose character is p
      {"%'%'%p1%d", true},  // a constant of '%', then the code
      {"%'%'p1", false},
      {"100%%", false},
      {"%%%p1%d", true},  // "%%" then the code
      // The fuzzer's input that read "p" after "%%" and "'" as a code:
      // the flags, the parameters, then this string.
      {"%%'%%p1%d", false},
  };
  for (const Case& c : cases) EXPECT_EQ(fuzz_params::PushesAParameter(c.format), c.pushes) << c.format;
}

TEST(FuzzParamsRules, CutByNulOnlyWhereOursGoesOnWithTheByte0x80) {
  // The literal is in two pieces because c and d are hex digits: written as one, the escape \x80
  // would take them in.
  EXPECT_TRUE(
      fuzz_params::CutByNul("ab\x80"
                            "cd",
                            "ab"));
  // An empty result is still a prefix of ours, so a cut at the very first byte counts.
  EXPECT_TRUE(fuzz_params::CutByNul("\x80", ""));
  EXPECT_FALSE(fuzz_params::CutByNul("ab", "ab")) << "the same bytes: nothing cut";
  EXPECT_FALSE(fuzz_params::CutByNul("abxcd", "ab")) << "another byte after the cut";
  EXPECT_FALSE(fuzz_params::CutByNul("xb\x80", "ab")) << "differs before the cut";
  EXPECT_FALSE(fuzz_params::CutByNul("ab", "ab\x80")) << "theirs the longer";
}

TEST(FuzzParamsRules, TheLibrarysTrapIsCaughtAndItsOtherResultsKept) {
  // LibraryExpand reads p[0] to p[8], so the array needs nine elements; those not given are 0.
  const int least[9] = {INT_MIN, -1};
  std::string result;
  // The trap comes first, so the expansions after it also show that the library can still be
  // called once the signal handler has jumped out of it.
  EXPECT_EQ(fuzz_params::LibraryExpand("%p1%p2%/%d", least, &result), fuzz_params::Library::kTrapped);
  const int some[9] = {4, 7};
  // %i adds 1 to the first two parameters, so 4 and 7 come out as row 5 and column 8.
  EXPECT_EQ(fuzz_params::LibraryExpand("\x1b[%i%p1%d;%p2%dH", some, &result), fuzz_params::Library::kExpanded);
  EXPECT_EQ(result, "\x1b[5;8H");
  // The library's static variables start at 0 for each string, as ours do.
  EXPECT_EQ(fuzz_params::LibraryExpand("%p1%PA%gA%d", some, &result), fuzz_params::Library::kExpanded);
  // The string before left 4 in the library's A; unless that is cleared between calls, this would
  // give "4". The %p1 is there so that the library does not push parameters of its own accord; %d
  // pops the 0 above it.
  EXPECT_EQ(fuzz_params::LibraryExpand("%p1%gA%d", some, &result), fuzz_params::Library::kExpanded);
  EXPECT_EQ(result, "0");
}

// ---- fuzz_keys

std::vector<fuzz_keys::Arrival> InOneRead(const std::string& bytes) {
  // The same time for each byte leaves no quiet spell between them, so the timeout cannot cut a
  // character here.
  std::vector<fuzz_keys::Arrival> input;
  for (char byte : bytes) input.push_back({0, static_cast<uint8_t>(byte)});
  return input;
}

// Keys are compared as text, so that a failure prints both lists in numbers: the key {'a', 0}
// becomes "{97,0}", and no keys give "".
std::string Shown(const std::vector<DeviceKey>& keys) {
  std::string shown;
  for (DeviceKey key : keys) shown += "{" + std::to_string(key.charCode) + "," + std::to_string(key.scanCode) + "}";
  return shown;
}

std::string Expected(const std::vector<fuzz_keys::Arrival>& input, bool utf8 = true) {
  return Shown(fuzz_keys::Expected(input, input.size(), utf8));
}

TEST(FuzzKeysRules, TheComparisonStopsAtTheFirstEsc) {
  // The result is a count of bytes, the ESC not among them: it stands at index 2 here, so "ab" is
  // compared.
  EXPECT_EQ(fuzz_keys::ComparedPrefix(InOneRead("ab\x1b[Ac")), 2u);
  EXPECT_EQ(fuzz_keys::ComparedPrefix(InOneRead("\x1b")), 0u);
  EXPECT_EQ(fuzz_keys::ComparedPrefix(InOneRead("abc")), 3u);
}

// What bytes give by UTF-8's rules, as the target states them.
TEST(FuzzKeysRules, ExpectedReadsUtf8AndGivesBrokenCharactersAsTheirBytes) {
  struct Case {
    const char* name;
    // A std::string, not a C string, since the first case holds a NUL and gives its length of 4.
    std::string bytes;
    // Whole characters are expected as their code page 437 bytes: C3 A9 decodes to U+00E9, which
    // is 0x82 there, and E2 95 90 to U+2550, which is 0xCD.
    std::vector<DeviceKey> keys;
  } cases[] = {
      {"ASCII, Backspace, DEL, NUL", std::string("a\b\x7f\0", 4), {{'a', 0}, {8, 0}, {8, 0}, {0, kScanCtrlAt}}},
      {"a character whole", "\xc3\xa9", {{0x82, 0}}},
      {"three bytes", "\xe2\x95\x90", {{0xCD, 0}}},
      {"no glyph of 437", "\xe2\x82\xac", {{kKeyNoGlyph, 0}}},
      {"a lead byte cuts the character before it", "\xc3\xc3\xa9", {{0xC3, 0}, {0x82, 0}}},
      {"ASCII cuts it", "\xe2\x95z", {{0xE2, 0}, {0x95, 0}, {'z', 0}}},
      {"cut by the end of input", "\xf0\x9f\x98", {{0xF0, 0}, {0x9F, 0}, {0x98, 0}}},
      {"a continuation alone", "\xa9", {{0xA9, 0}}},
      {"no lead byte: C0, F5", "\xc0\x80\xf5", {{0xC0, 0}, {0x80, 0}, {0xF5, 0}}},
      {"over-long", "\xe0\x80\xaf", {{0xE0, 0}, {0x80, 0}, {0xAF, 0}}},
      {"a surrogate", "\xed\xa0\x80", {{0xED, 0}, {0xA0, 0}, {0x80, 0}}},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", {{0xF4, 0}, {0x90, 0}, {0x80, 0}, {0x80, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Expected(InOneRead(c.bytes)), Shown(c.keys)) << c.name;

  // The limit itself already cuts: a wait of exactly kKeyEscapeTimeoutMs gives two keys, one
  // millisecond less gives the whole character.
  EXPECT_EQ(Expected({{0, 0xC3}, {kKeyEscapeTimeoutMs, 0xA9}}), Shown({{0xC3, 0}, {0xA9, 0}}))
      << "a quiet spell of the timeout cuts it";
  EXPECT_EQ(Expected({{0, 0xC3}, {kKeyEscapeTimeoutMs - 1, 0xA9}}), Shown({{0x82, 0}})) << "a shorter one does not";
  EXPECT_EQ(Expected(InOneRead("\xc3\xa9"), false), Shown({{0xC3, 0}, {0xA9, 0}})) << "without UTF-8";
}

// ---- fuzz_render: model_render::Mismatch's rules

DeviceCell cells[kDeviceMaxRows][kDeviceMaxColumns];

// The screen returned points at the shared cells, so the next call of Grid, Screen or Write
// changes what an earlier one shows. rows must not be empty, and its first string sets the width
// for all.
DeviceScreen Grid(const std::vector<std::string>& rows, uint8_t attribute, int cursorColumn, int cursorRow) {
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) cells[r][c] = DeviceCell{static_cast<uint8_t>(rows[r][c]), attribute};
  return DeviceScreen{
      static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), cursorColumn, cursorRow, true, 0, cells};
}

// With autowrap and no insert string, this is the kind of entry whose bottom-right cell is left
// alone.
ModelEntry Plain() {
  ModelEntry entry;
  entry.strings["cup"] = "\x1b[%i%p1%d;%p2%dH";
  entry.autowrap = true;
  return entry;
}

ModelEntry Coloured() {
  ModelEntry entry = Plain();
  entry.colors = 8;
  entry.strings["setaf"] = "\x1b[3%p1%dm";
  entry.strings["setab"] = "\x1b[4%p1%dm";
  entry.strings["sgr0"] = "\x1b[m";
  return entry;
}

// The bottom-right cell of a terminal that wraps at once is left unwritten
// only where the entry cannot insert a glyph before it.
TEST(FuzzRenderRules, TheCornerIsLeftAloneOnlyWhereNoFrameCanWriteIt) {
  // On four columns "abcdefg" fills the top row, wraps, and ends with the cursor at column 3 of
  // row 1, where the grid has its own. The h is then the sole difference.
  DeviceScreen grid = Grid({"abcd", "efgh"}, 0x07, 3, 1);
  ModelEntry entry = Plain();
  ModelTerminal model(entry, 4, 2, true);
  model.Play("abcdefg");
  EXPECT_EQ(model_render::Mismatch(model, entry, grid, true), "");
  // The same bytes again, but the entry can now insert, so the missing h has to be reported.
  entry.strings["ich1"] = "\x1b[@";
  ModelTerminal inserting(entry, 4, 2, true);
  inserting.Play("abcdefg");
  EXPECT_NE(model_render::Mismatch(inserting, entry, grid, true), "");
}

TEST(FuzzRenderRules, ColoursAreComparedOnlyWhereTheEntryHasThem) {
  DeviceScreen grid = Grid({"ab"}, 0x1F, 1, 0);
  for (bool coloured : {false, true}) {
    ModelEntry entry = coloured ? Coloured() : Plain();
    // One column wider than the grid: on a single row, text reaching the last column would wrap
    // and scroll, which is a mismatch of its own.
    ModelTerminal model(entry, 3, 1, true);
    model.Play("ab\x1b[1;2H");  // in the default colours
    std::string mismatch = model_render::Mismatch(model, entry, grid, true);
    EXPECT_EQ(mismatch.empty(), !coloured) << mismatch;
  }
}

TEST(FuzzRenderRules, ABlankIsComparedByItsBackgroundAlone) {
  ModelEntry entry = Coloured();
  ModelTerminal model(entry, 3, 1, true);
  // The grid's attributes number colours in the PC's order, where blue is 1 and red 4, the reverse
  // of ANSI. So background 44 matches the high digit of 0x17, while the foregrounds, red and
  // white, differ.
  model.Play("\x1b[44m\x1b[31m  \x1b[1;1H");  // red on blue: ANSI 1 on 4
  EXPECT_EQ(model_render::Mismatch(model, entry, Grid({"  "}, 0x17, 0, 0), true), "") << "white on blue";
  EXPECT_NE(model_render::Mismatch(model, entry, Grid({"  "}, 0x27, 0, 0), true), "") << "white on green";
  EXPECT_NE(model_render::Mismatch(model, entry, Grid({"xx"}, 0x17, 0, 0), true), "") << "not a blank";
}

// ---- fuzz_dialogue

DeviceScreen Screen() {
  // Each cell is set again, since the array still holds what earlier tests or writes put there.
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) cells[r][c] = DeviceCell{' ', 0x1F};
  return DeviceScreen{80, 25, 0, 0, true, 0, cells};
}

// Only the character changes; the attribute stays. Screens already made see the text at once, as
// they share the cells, and the text must fit in the row.
void Write(int row, int column, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    cells[row][column + static_cast<int>(i)].character = static_cast<uint8_t>(text[i]);
}

TEST(FuzzDialogueRules, ThePicksWindowsChecksApplyWhereItsTitleShows) {
  DeviceScreen screen = Screen();
  Write(0, 23, "Pick 6 1-49 Tavek Picks Window");
  EXPECT_TRUE(fuzz_dialogue::PicksWindowShows(screen));
  screen = Screen();
  Write(1, 22, "Pick 6 TAVEK Random Number Generator");  // the start screen's title
  EXPECT_FALSE(fuzz_dialogue::PicksWindowShows(screen));
  // Row 1 keeps its title from before; this adds the same one where the picks window's would be,
  // so that the wording alone decides.
  Write(0, 22, "Pick 6 TAVEK Random Number Generator");
  EXPECT_FALSE(fuzz_dialogue::PicksWindowShows(screen)) << "even on the top row";
  screen = Screen();
  Write(0, 22, "Pick 6 1-49 Tavek Picks Window");
  EXPECT_FALSE(fuzz_dialogue::PicksWindowShows(screen)) << "a column out";
}

TEST(FuzzDialogueRules, OnlyTheColumnsBeyondTheGridAreWatched) {
  EXPECT_FALSE(fuzz_dialogue::OffGrid(0));
  EXPECT_FALSE(fuzz_dialogue::OffGrid(79));
  // Columns count from 0, so 80 is the first one past an 80-column grid.
  EXPECT_TRUE(fuzz_dialogue::OffGrid(80));
  EXPECT_TRUE(fuzz_dialogue::OffGrid(kDeviceMaxColumns - 1));
}

}  // namespace
