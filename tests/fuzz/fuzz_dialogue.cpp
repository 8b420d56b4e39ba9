// Runs the whole dialogue over the in-memory grid with a key stream made from
// the fuzzer's bytes, and checks the screen at every key read.
//
// Compares:
//   - the cursor: on the grid; every cell: white on blue;
//   - once the picks window shows, its title, its blank rows, the prompt or
//     the full-screen message, exactly; the drawn rows come first, and each
//     holds six distinct ascending numbers in 1..|enteredUpper|;
//   - the quit: the sign-off on a black screen, with exit code 0;
//   - the cells beyond the grid's 80 columns: as the run found them.
// Leaves alone (fuzz_dialogue_rules.h, unit-tested): the picks window's
// checks on any screen that does not show its title (PicksWindowShows); a
// pick row not drawn yet, blank, but for a drawn row after it; the
// memory below the grid's rows, which AddressSanitizer watches (OffGrid);
// the texts of the start screen and the range line, which the dialogue's
// unit tests hold.
// The run ends when the stream runs out or Q is taken.
//
// Key stream: each byte is a key with that character code, except
//   0x00 s, 0xE0 s   an extended key with that prefix and scan code s,
//   0xFF 0xFF        the key 255,
//   0xFF             (followed by anything else) a failed keyboard read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "clock.h"
#include "console.h"
#include "device.h"
#include "fuzz_dialogue_rules.h"
#include "pick.h"
#include "random.h"
#include "screen_texts.h"

namespace {

using screen_texts::kFullScreenMessage;
using screen_texts::kKeepPrompt;
using screen_texts::kProgramTitle;
using screen_texts::kWhiteOnBlack;
using screen_texts::kWhiteOnBlue;

constexpr int kColumns = screen_texts::kScreenColumns;
constexpr int kRows = screen_texts::kScreenRows;
constexpr uint8_t kFailMarker = 0xFF;
constexpr int kFirstPickRow = 2;  // 0-based screen rows of the twenty picks
constexpr int kLastPickRow = 21;
constexpr int kPromptRow = 24;
constexpr int kRowWidth = 61;  // 14 spaces, six numbers, five separators

// Thrown by the key source when the stream ends and by the way out, to bring
// the never-returning dialogue back to the harness.
struct RunEnded {};

struct Stream {
  const uint8_t* data;
  size_t size;
  size_t position;
  long keysRead;
};
Stream stream;

[[noreturn]] void Fail(const char* what, int row = -1) {
  std::fprintf(stderr, "dialogue check failed: %s (row %d)\n", what, row);
  for (int r = 0; r < kRows; ++r) {
    char text[kColumns + 1] = {};
    for (int c = 0; c < kColumns; ++c) text[c] = static_cast<char>(DevScreen().cells[r][c].character);
    std::fprintf(stderr, "%2d|%s|\n", r, text);
  }
  std::abort();
}

bool Shows(int row, int column, std::string_view text) { return fuzz_dialogue::Shows(DevScreen(), row, column, text); }

bool Blank(int row, int column, int count) {
  for (int c = column; c < column + count && c < kColumns; ++c)
    if (DevScreen().cells[row][c].character != ' ') return false;
  return true;
}

bool RowBlank(int row) { return Blank(row, 0, kColumns); }

// The two-column number that ends at column end, or 0 if it isn't one:
// a space and a digit 1-9, or two digits without a leading zero.
int NumberAt(int row, int end) {
  char tens = static_cast<char>(DevScreen().cells[row][end - 1].character);
  char ones = static_cast<char>(DevScreen().cells[row][end].character);
  if (ones < '0' || ones > '9') return 0;
  if (tens == ' ') return ones - '0';
  if (tens < '1' || tens > '9') return 0;
  return (tens - '0') * 10 + (ones - '0');
}

void CheckPickRow(int row) {
  if (!Blank(row, 0, 14) || !Blank(row, kRowWidth, kColumns - kRowWidth)) Fail("pick row margins", row);
  int limit = enteredUpper < 0 ? -enteredUpper : enteredUpper;
  int previous = 0;
  for (int k = 0; k < 6; ++k) {
    int end = 15 + 9 * k;  // the numbers end at columns 16, 25, ... 61 (1-based)
    int number = NumberAt(row, end);
    if (number < 1 || number > limit) Fail("pick number out of range", row);
    if (number <= previous) Fail("pick numbers not distinct and ascending", row);
    previous = number;
    if (k < 5 && !Shows(row, end + 1, "   -   ")) Fail("pick separator", row);
  }
}

// The picks window at a key read: the prompt (or, with all twenty rows
// drawn, the full-screen message) with the cursor behind it, and the drawn
// rows first, without gaps.
void CheckPicksWindow() {
  if (!RowBlank(1) || !RowBlank(22) || !RowBlank(23)) Fail("rows 2, 23, 24 not blank");
  int drawn = 0;
  for (int row = kFirstPickRow; row <= kLastPickRow; ++row) {
    if (RowBlank(row)) continue;
    if (row != kFirstPickRow + drawn) Fail("gap before a drawn row", row);
    CheckPickRow(row);
    ++drawn;
  }
  if (drawn == 0) Fail("no pick row at a prompt");
  bool prompt = Shows(kPromptRow, 6, kKeepPrompt.data());
  bool full = Shows(kPromptRow, 6, kFullScreenMessage.data());
  if (!prompt && !full) Fail("neither prompt nor full-screen message", kPromptRow);
  if (!Blank(kPromptRow, 0, 6)) Fail("prompt row margin", kPromptRow);
  if (full && drawn != 20) Fail("full-screen message before twenty rows");
  int promptEnd = 6 + static_cast<int>(full ? kFullScreenMessage.size() : kKeepPrompt.size());
  if (!Blank(kPromptRow, promptEnd, kColumns - promptEnd)) Fail("prompt row tail", kPromptRow);
  if (DevScreen().cursorColumn != promptEnd || DevScreen().cursorRow != kPromptRow)
    Fail("cursor not behind the prompt", kPromptRow);
}

// The picks window's title, exact, once it shows.
bool PicksWindowShows() {
  if (!fuzz_dialogue::PicksWindowShows(DevScreen())) return false;
  char title[kColumns];
  int end = 23 + std::snprintf(title, sizeof title, "Pick 6 1-%d Tavek Picks Window", rangeLimit);
  if (!Shows(0, 23, title) || !Blank(0, 0, 23) || !Blank(0, end, kColumns - end)) Fail("picks window title", 0);
  return true;
}

void CheckAttributes(uint8_t attribute) {
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      if (DevScreen().cells[row][column].attribute != attribute) Fail("cell attribute", row);
}

// Before every read: from the start screen on, the dialogue draws only in
// white on blue, and the cursor stays on the screen.
void CheckScreen() {
  if (DevScreen().cursorColumn < 0 || DevScreen().cursorColumn >= kColumns || DevScreen().cursorRow < 0 ||
      DevScreen().cursorRow >= kRows)
    Fail("cursor off the grid");
  CheckAttributes(kWhiteOnBlue);
  if (PicksWindowShows()) CheckPicksWindow();
}

// The cells of the grid's rows beyond its 80 columns, as the run found
// them: a write there is a fault. The grid holds no rows below its own, so
// a write there is one that AddressSanitizer reports.
DeviceCell offGrid[kRows][kDeviceMaxColumns];

void KeepOffGrid() {
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kDeviceMaxColumns; ++column)
      if (fuzz_dialogue::OffGrid(column)) offGrid[row][column] = DevScreen().cells[row][column];
}

void CheckNothingOffGrid() {
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kDeviceMaxColumns; ++column) {
      DeviceCell cell = DevScreen().cells[row][column], kept = offGrid[row][column];
      if (fuzz_dialogue::OffGrid(column) && (cell.character != kept.character || cell.attribute != kept.attribute))
        Fail("cell written outside the grid", row);
    }
}

int FuzzKeySource(DeviceKey* key) {
  CheckScreen();
  Stream& s = stream;
  if (s.position >= s.size) throw RunEnded{};
  ++s.keysRead;
  uint8_t byte = s.data[s.position++];
  bool hasNext = s.position < s.size;
  if (byte == 0x00 || byte == 0xE0) {
    *key = DeviceKey{byte, hasNext ? s.data[s.position++] : uint8_t{0}};
    return 0;
  }
  if (byte == kFailMarker) {
    if (hasNext && s.data[s.position] == kFailMarker) {
      ++s.position;
      *key = DeviceKey{kFailMarker, 0};
      return 0;
    }
    return 1;
  }
  *key = DeviceKey{byte, 0};
  return 0;
}

void FuzzExit(int code) {
  if (code != 0) Fail("quit with a non-zero code");
  CheckAttributes(kWhiteOnBlack);
  if (!Shows(1, 5, kProgramTitle.data())) Fail("sign-off line", 1);  // the sign-off begins with the title
  throw RunEnded{};
}

// A clock that moves one second per key read, so that each new screen gets
// a new seed while the run stays a function of the input alone.
int FuzzClock(RndDateTime* now) {
  long seconds = stream.keysRead % 86400;
  *now = RndDateTime{1993,
                     12,
                     5,
                     static_cast<int>(seconds / 3600),
                     static_cast<int>(seconds / 60 % 60),
                     static_cast<int>(seconds % 60)};
  return 0;
}

// Everything back to its start-up values, as a fresh process would have it.
void ResetAll(const uint8_t* data, size_t size) {
  stream = Stream{data, size, 0, 0};
  DevReset(kColumns, kRows);
  ConReset();
  DevAttachKeySource(FuzzKeySource);
  ConInit();
  enteredUpper = 0;
  rangeLimit = 0;
  RndSeed(1);
  RndZoneSetupFrom(nullptr);
  RndSetClockReader(FuzzClock);
  PickSetExit(FuzzExit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetAll(data, size);
  KeepOffGrid();
  try {
    PickMain();
    Fail("PickMain returned");
  } catch (const RunEnded&) {
  }
  CheckNothingOffGrid();
  return 0;
}
