// What the dialogue's tests share: the fixture on the grid, the seams it
// sets, the picks of seed 1, and small helpers over the screen.
//
// The generator is seeded through the clock seam: the zone is UTC without
// daylight saving and the k-th clock reading is 1970-01-01 00:00:0k, so the
// window's own RndSeedFromClock seeds 1 when it opens and 2 on its second
// screen. The quit path is reached through a way out that throws.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "clock.h"
#include "console_fixture.h"
#include "pick.h"
#include "random.h"
#include "scoped_seam.h"
#include "screen_texts.h"

namespace dialogue_tests {

using namespace screen_texts;

struct ExitCalled {
  int code;
};

inline void ThrowingExit(int code) { throw ExitCalled{code}; }

inline int clockReads = 0;

inline int CountingClock(RndDateTime* now) {
  ++clockReads;
  *now = RndDateTime{1970, 1, 1, 0, 0, clockReads};
  return 0;
}

// Picks of the generator seeded with 1, bound 49: first, second and third
// draw, then the twentieth and twenty-first.
inline constexpr char kPick49First[] = "               2   -    5   -    6   -   15   -   33   -   34";
inline constexpr char kPick49Second[] = "               3   -   19   -   20   -   25   -   36   -   40";
inline constexpr char kPick49Third[] = "               1   -    4   -    9   -   24   -   46   -   47";
inline constexpr char kPick49Twentieth[] = "               8   -    9   -   13   -   17   -   26   -   36";
inline constexpr char kPick49TwentyFirst[] = "               2   -    9   -   17   -   35   -   40   -   41";
// Seeded with 2, bound 49: the first pick of the second screen.
inline constexpr char kPick49Seed2First[] = "               2   -    4   -   10   -   28   -   33   -   46";

enum class Ended { keysRanOut, exited };

// Typed keys made readable in test names and failure messages.
inline std::string Shown(const char* keys) {
  std::string shown;
  for (const char* k = keys; *k != '\0'; ++k) {
    if (*k == '\r')
      shown += "<Enter>";
    else if (*k == '\b')
      shown += "<Backspace>";
    else if (*k == ' ')
      shown += "<Space>";
    else
      shown += *k;
  }
  return shown;
}

// The 1-based screen row.
inline std::string Row(int row) { return ScreenRow(row - 1); }

inline bool EveryCellHas(uint8_t attribute) {
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column)
      if (AttributeAt(column, row) != attribute) return false;
  return true;
}

// 0-based cursor position, as the grid keeps it.
inline void ExpectCursor(int column, int row) {
  EXPECT_EQ(DevScreen().cursorColumn, column);
  EXPECT_EQ(DevScreen().cursorRow, row);
}

inline void ExpectStartScreen() {
  for (int row = 1; row <= 25; ++row) {
    std::string expected = BlankRow();
    if (row == 2) expected = RowWith(23, kProgramTitle);
    if (row == 5) expected = RowWith(29, kVersionLine);
    if (row == 7) expected = RowWith(20, kUpperPrompt);
    EXPECT_EQ(Row(row), expected) << "row " << row;
  }
  EXPECT_TRUE(EveryCellHas(kWhiteOnBlue));
  ExpectCursor(58, 6);
}

// The black screen of the quit path: only the sign-off, from (6, 2).
inline void ExpectSignOffScreen() {
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(Row(row), row == 2 ? RowWith(6, kSignOff) : BlankRow()) << "row " << row;
  EXPECT_TRUE(EveryCellHas(kWhiteOnBlack));
  ExpectCursor(0, 2);  // CR LF: the shell's prompt starts the next row
}

class DialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RndZoneSetupFrom("UTC0");
    ResetConsole();
    enteredUpper = 0;
    rangeLimit = 0;
    RndSeed(1);
    clockReads = 0;
  }

  void TearDown() override { RndZoneSetupFrom(nullptr); }

  // The picks window on a fresh white-on-blue screen, as PickMain opens it.
  Ended RunWindow(int32_t upper) {
    enteredUpper = upper;
    rangeLimit = upper & 0x7F;
    ConSetTextColor(15);
    ConSetTextBackground(1);
    ConClearWindow();
    return Run(PickWindow);
  }

  Ended Run(void (*dialogue)()) {
    try {
      dialogue();
    } catch (const KeysExhausted&) {
      return Ended::keysRanOut;
    } catch (const ExitCalled& called) {
      exitCode = called.code;
      return Ended::exited;
    }
    ADD_FAILURE() << "the dialogue returned";
    return Ended::keysRanOut;
  }

  int exitCode = -1;
  ScopedSeam<RndClockReader, RndClockReader> clock{RndSetClockReader, CountingClock};
  ScopedSeam<PickExit, PickExit> wayOut{PickSetExit, ThrowingExit};
};

// The numbers of a pick row as the journal and the printed rows write
// them: "2 5 6 15 33 34".
inline std::string Numbers(const std::string& pickRow) {
  std::istringstream fields(pickRow);
  std::string numbers;
  for (std::string field; fields >> field;)
    if (field != "-") numbers += (numbers.empty() ? "" : " ") + field;
  return numbers;
}

// The same of the 1-based screen row.
inline std::string NumbersOnRow(int row) { return Numbers(Row(row)); }

// Keys for the scripted keyboard.
inline ScriptedKey Key(uint8_t code) { return ScriptedKey{DeviceKey{code, 0}, false}; }
inline ScriptedKey Extended(uint8_t scanCode) { return ScriptedKey{DeviceKey{0, scanCode}, false}; }
inline const ScriptedKey kFailedRead{DeviceKey{0, 0}, true};

inline std::vector<ScriptedKey> Keeps(int count) { return std::vector<ScriptedKey>(count, Key('k')); }

inline std::vector<ScriptedKey> Then(std::vector<ScriptedKey> keys, std::vector<ScriptedKey> more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

}  // namespace dialogue_tests
