// The pick dialogue on the grid: start screen, range entry, picks window.
//
// The generator is seeded through the clock seam: the zone is UTC without
// daylight saving and the k-th clock reading is 1970-01-01 00:00:0k, so the
// window's own RndSeedFromClock seeds 1 when it opens and 2 on its second
// screen. The quit path is reached through a pickExit that throws.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "journal.h"
#include "pick.h"
#include "clock.h"
#include "random.h"
#include "console_fixture.h"
#include "scoped_override.h"

namespace {

struct ExitCalled {
  int code;
};

void ThrowingExit(int code) { throw ExitCalled{code}; }

int clockReads = 0;

int CountingClock(RndDateTime* now) {
  ++clockReads;
  *now = RndDateTime{1970, 1, 1, 0, 0, clockReads};
  return 0;
}

const char kTitleText[] = "Pick 6 TAVEK Random Number Generator";
const char kVersionText[] = "Version 3.0 - 12/05/93";
const char kPromptText[] = "Enter the Upper Number of your TAVEK > ";
const char kSoftwareLine[] = "This OS/2 Software will provide Pick-6 TAVEK numbers";
const char kKeepPrompt[] = "Keep this pick? Press N = Reject, Q = Quit, any other to continue.. ";
const char kFullMessage[] = "         All Picks Made for This Screen.. Press any key....           ";
const char kSignOff[] = "Pick 6 TAVEK Random Number Generator - good luck!";

// Picks of the generator seeded with 1, bound 49: first, second and third
// draw, then the twentieth and twenty-first.
const char kPick49First[] = "               2   -    5   -    6   -   15   -   33   -   34";
const char kPick49Second[] = "               3   -   19   -   20   -   25   -   36   -   40";
const char kPick49Third[] = "               1   -    4   -    9   -   24   -   46   -   47";
const char kPick49Twentieth[] = "               8   -    9   -   13   -   17   -   26   -   36";
const char kPick49TwentyFirst[] = "               2   -    9   -   17   -   35   -   40   -   41";
// Seeded with 2, bound 49: the first pick of the second screen.
const char kPick49Seed2First[] = "               2   -    4   -   10   -   28   -   33   -   46";

enum class Ended { keysRanOut, exited };

// An 80-column row holding text from the 1-based column on, blank elsewhere.
std::string RowWith(int column, const std::string& text) {
  std::string row(80, ' ');
  row.replace(column - 1, text.size(), text);
  return row;
}

std::string BlankRow() { return std::string(80, ' '); }

// Typed keys made readable in test names and failure messages.
std::string Shown(const char* keys) {
  std::string shown;
  for (const char* k = keys; *k != '\0'; ++k) {
    if (*k == '\r') shown += "<Enter>";
    else if (*k == '\b') shown += "<Backspace>";
    else if (*k == ' ') shown += "<Space>";
    else shown += *k;
  }
  return shown;
}

// The 1-based screen row.
std::string Row(int row) { return ScreenRow(row - 1); }

bool EveryCellHas(uint8_t attribute) {
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column)
      if (AttributeAt(column, row) != attribute) return false;
  return true;
}

// 0-based cursor position, as the grid keeps it.
void ExpectCursor(int column, int row) {
  EXPECT_EQ(DevScreen().cursorColumn, column);
  EXPECT_EQ(DevScreen().cursorRow, row);
}

void ExpectStartScreen() {
  for (int row = 1; row <= 25; ++row) {
    std::string expected = BlankRow();
    if (row == 2) expected = RowWith(23, kTitleText);
    if (row == 5) expected = RowWith(29, kVersionText);
    if (row == 7) expected = RowWith(20, kPromptText);
    EXPECT_EQ(Row(row), expected) << "row " << row;
  }
  EXPECT_TRUE(EveryCellHas(0x1F));
  ExpectCursor(58, 6);
}

// The black screen of the quit path: only the sign-off, from (6, 2).
void ExpectSignOffScreen() {
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(Row(row), row == 2 ? RowWith(6, kSignOff) : BlankRow()) << "row " << row;
  EXPECT_TRUE(EveryCellHas(0x0F));
  ExpectCursor(0, 2);  // CR LF: the shell's prompt starts the next row
}

class DialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConsole();
    enteredUpper = 0;
    rangeLimit = 0;
    RndSeed(1);
    clockReads = 0;
  }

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
    } catch (const ExitCalled& exit) {
      exitCode = exit.code;
      return Ended::exited;
    }
    ADD_FAILURE() << "the dialogue returned";
    return Ended::keysRanOut;
  }

  int exitCode = -1;
  ScopedOverride<RndZone> zone{rndZone, RndZone{0, false}};
  ScopedOverride<int (*)(RndDateTime*)> clock{rndReadClock, CountingClock};
  ScopedOverride<void (*)(int)> exit{pickExit, ThrowingExit};
};

// ---- Start screen ----

TEST_F(DialogueTest, StartScreenPaintsTextsInWhiteOnBlueWithCursorBehindPrompt) {
  ASSERT_EQ(consoleState.attribute, 0x07);
  PickStartScreen();
  ExpectStartScreen();
  EXPECT_EQ(consoleState.attribute, 0x1F);
}

TEST_F(DialogueTest, StartScreenClearsBlinkFromTheAttribute) {
  ConSetTextBackground(1);
  ConSetTextColor(0x9E);
  ASSERT_EQ(consoleState.attribute, 0x9E);
  PickStartScreen();
  EXPECT_EQ(consoleState.attribute, 0x1F);
  ExpectStartScreen();
}

TEST_F(DialogueTest, StartScreenLeavesTheWindowTheWholeScreen) {
  PickStartScreen();
  EXPECT_EQ(consoleState.windowLeft, 0);
  EXPECT_EQ(consoleState.windowTop, 0);
  EXPECT_EQ(consoleState.windowRight, 79);
  EXPECT_EQ(consoleState.windowBottom, 24);
  ConGotoXY(80, 25);
  ExpectCursor(79, 24);
}


// ---- Range entry ----

std::string RangeLine(int32_t limit) {
  return RowWith(8, "in the range of 1 to " + std::to_string(limit) +
                        " for any TAVEK that meets this criteria.");
}

struct FieldCase {
  const char* keys;  // typed at the prompt; the wait of step 6 gets one more
  int32_t upper;
  int32_t limit;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << Shown(c.keys); }

class RangeFieldTest : public DialogueTest, public ::testing::WithParamInterface<FieldCase> {};

// The field reads exactly the typed keys (the last one put back and taken at
// once), the wait one more: a field that read one key too many or too few
// would run the queue dry or leave the wait key behind.
TEST_P(RangeFieldTest, SetsValuesShowsRangeAndReadsExactlyTheTypedKeys) {
  const FieldCase& c = GetParam();
  PickStartScreen();
  TypeText(c.keys);
  TypeText("z");
  ASSERT_NO_THROW(PickRangeEntry());
  EXPECT_EQ(enteredUpper, c.upper);
  EXPECT_EQ(rangeLimit, c.limit);
  EXPECT_TRUE(scriptedKeys.empty());
  EXPECT_EQ(DevCalls().kbdCharIn, static_cast<long>(std::string(c.keys).size()) + 1);
  EXPECT_FALSE(ConKeyboardState().hasPushedKey);
  // Row 7 holds the line alone: nothing of the prompt or the echo is left.
  EXPECT_EQ(Row(7), RowWith(14, kSoftwareLine));
  EXPECT_EQ(Row(8), RangeLine(c.limit));
  EXPECT_TRUE(EveryCellHas(0x1F));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RangeFieldTest,
    ::testing::Values(FieldCase{"49x", 49, 49}, FieldCase{"49\r", 49, 49},
                      FieldCase{"99x", 99, 99}, FieldCase{"7\r", 7, 7},
                      FieldCase{"07x", 7, 7}, FieldCase{" 7\r", 7, 7},
                      FieldCase{"+8x", 8, 8}, FieldCase{"-9x", -9, 119},
                      FieldCase{"-6x", -6, 122}, FieldCase{"0\r", 0, 0},
                      FieldCase{"5x", 5, 5}, FieldCase{"-\r", 0, 0}, FieldCase{"x", 0, 0},
                      FieldCase{"7\b", 7, 7}));

TEST_F(DialogueTest, TwoDigitsWaitForAThirdKey) {
  PickStartScreen();
  TypeText("49");
  EXPECT_THROW(PickRangeEntry(), KeysExhausted);
  EXPECT_EQ(Row(7), RowWith(20, std::string(kPromptText) + "49"));
  ExpectCursor(60, 6);
  EXPECT_EQ(enteredUpper, 0);
}

TEST_F(DialogueTest, DigitsAfterEnterStayVisibleBesideTheLines) {
  PickStartScreen();
  TypeText("\r49\rz");
  PickRangeEntry();
  std::string row7 = RowWith(14, kSoftwareLine);
  row7.replace(0, 2, "49");
  EXPECT_EQ(Row(7), row7);
  EXPECT_EQ(Row(8), RangeLine(49));
  EXPECT_EQ(enteredUpper, 49);
}

// An extended key that ends the field: its 0 is put back and taken by step
// 3, and its scan code ends the wait at once, with no key pressed.
TEST_F(DialogueTest, ExtendedKeyEndingTheFieldAlsoEndsTheWait) {
  struct {
    const char* digits;
    int32_t upper;
  } cases[] = {{"49", 49}, {"7", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    ResetConsole();
    PickStartScreen();
    TypeText(c.digits);
    TypeExtended(0x48);
    ASSERT_NO_THROW(PickRangeEntry());
    EXPECT_EQ(enteredUpper, c.upper);
    EXPECT_EQ(DevCalls().kbdCharIn, static_cast<long>(std::string(c.digits).size()) + 1);
    EXPECT_FALSE(ConKeyboardState().hasPushedKey);
    EXPECT_EQ(ConKeyboardState().pendingPrefix, 0xFF);
  }
}

// An extended key at the wait leaves its scan code for the first prompt.
TEST_F(DialogueTest, ExtendedKeyAtTheWaitLeavesItsScanCodePending) {
  PickStartScreen();
  TypeText("49\r");
  TypeExtended(0x51);
  ASSERT_NO_THROW(PickRangeEntry());
  EXPECT_EQ(DevCalls().kbdCharIn, 4);
  EXPECT_EQ(ConGetKey(), 0x51);
  EXPECT_EQ(DevCalls().kbdCharIn, 4);
}

// ---- Picks window ----

struct WorkedExample {
  int32_t upper;
  const char* title;
  const char* firstRow;
  const char* secondRow;
  int firstRowDraws;  // RndBelow calls of the first row, rejected ones included
};

void PrintTo(const WorkedExample& c, std::ostream* os) { *os << "bound " << c.upper; }

class WorkedExampleTest : public DialogueTest,
                          public ::testing::WithParamInterface<WorkedExample> {};

TEST_P(WorkedExampleTest, FirstTwoRowsOfSeedOne) {
  const WorkedExample& c = GetParam();
  TypeText("k");
  ASSERT_EQ(RunWindow(c.upper), Ended::keysRanOut);
  EXPECT_EQ(clockReads, 1);
  EXPECT_EQ(Row(1), RowWith(24, c.title));
  EXPECT_EQ(Row(2), BlankRow());
  EXPECT_EQ(Row(3), RowWith(1, c.firstRow));
  EXPECT_EQ(Row(4), RowWith(1, c.secondRow));
  for (int row = 5; row <= 24; ++row) EXPECT_EQ(Row(row), BlankRow()) << "row " << row;
  EXPECT_EQ(Row(25), RowWith(7, kKeepPrompt));
  ExpectCursor(74, 24);
  EXPECT_TRUE(EveryCellHas(0x1F));
}

// Each candidate costs one step, so the state after the first row is that
// of exactly that many steps from the seed.
TEST_P(WorkedExampleTest, FirstRowCostsOneStepPerCandidate) {
  const WorkedExample& c = GetParam();
  RndSeed(1);
  for (int i = 0; i < c.firstRowDraws; ++i) RndNextLong();
  uint32_t expected = rndState.word;
  RndSeed(1);
  enteredUpper = c.upper;
  PickDrawRow(3);
  EXPECT_EQ(rndState.word, expected);
  EXPECT_EQ(Row(3), RowWith(1, c.firstRow));
}

INSTANTIATE_TEST_SUITE_P(
    SeedOne, WorkedExampleTest,
    ::testing::Values(
        WorkedExample{49, "Pick 6 1-49 Tavek Picks Window", kPick49First, kPick49Second, 8},
        WorkedExample{-9, "Pick 6 1-119 Tavek Picks Window",
                      "               2   -    3   -    4   -    7   -    8   -    9",
                      "               1   -    2   -    3   -    4   -    8   -    9", 6},
        WorkedExample{6, "Pick 6 1-6 Tavek Picks Window",
                      "               1   -    2   -    3   -    4   -    5   -    6",
                      "               1   -    2   -    3   -    4   -    5   -    6", 10},
        WorkedExample{99, "Pick 6 1-99 Tavek Picks Window",
                      "               4   -   26   -   38   -   45   -   52   -   66",
                      "              20   -   26   -   37   -   54   -   64   -   94", 6}));

// A range that cannot give six distinct numbers would never finish a row.
TEST_F(DialogueTest, DrawRowDrawsNothingBelowSixValues) {
  for (int32_t upper : {5, 1, 0, -1, -5}) {
    SCOPED_TRACE(upper);
    enteredUpper = upper;
    RndSeed(1);
    PickDrawRow(3);
    EXPECT_EQ(rndState.word, 1u);
    EXPECT_EQ(Row(3), BlankRow());
  }
}

struct PromptCase {
  const char* name;
  std::vector<ScriptedKey> keys;
  const char* row3;
  const char* row4;  // nullptr: blank
  const char* row5;
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class PromptTest : public DialogueTest, public ::testing::WithParamInterface<PromptCase> {};

// What the answers to the first prompts leave on rows 3 and 4, seed 1,
// bound 49. A reject draws the row anew in place; any other key, a failed
// read and the 0 of an extended key included, keeps it.
TEST_P(PromptTest, RowsAfterTheAnswers) {
  const PromptCase& c = GetParam();
  scriptedKeys.assign(c.keys.begin(), c.keys.end());
  ASSERT_EQ(RunWindow(49), Ended::keysRanOut);
  EXPECT_EQ(Row(3), RowWith(1, c.row3));
  EXPECT_EQ(Row(4), c.row4 ? RowWith(1, c.row4) : BlankRow());
  EXPECT_EQ(Row(5), c.row5 ? RowWith(1, c.row5) : BlankRow());
  EXPECT_EQ(Row(6), BlankRow());
  EXPECT_EQ(Row(25), RowWith(7, kKeepPrompt));
}

ScriptedKey Key(uint8_t code) { return ScriptedKey{DeviceKey{code, 0}, false}; }
ScriptedKey Extended(uint8_t scanCode) { return ScriptedKey{DeviceKey{0, scanCode}, false}; }
const ScriptedKey kFailedRead{DeviceKey{0, 0}, true};

INSTANTIATE_TEST_SUITE_P(
    Answers, PromptTest,
    ::testing::Values(
        PromptCase{"RejectN", {Key('N')}, kPick49Second, nullptr, nullptr},
        PromptCase{"RejectLowerN", {Key('n')}, kPick49Second, nullptr, nullptr},
        PromptCase{"RejectTwice", {Key('N'), Key('n')}, kPick49Third, nullptr, nullptr},
        PromptCase{"RejectThenKeep", {Key('N'), Key(' ')}, kPick49Second, kPick49Third, nullptr},
        PromptCase{"KeepThenReject", {Key('\r'), Key('N')}, kPick49First, kPick49Third, nullptr},
        PromptCase{"FailedReadKeeps", {kFailedRead}, kPick49First, kPick49Second, nullptr},
        PromptCase{"HighByteOfNKeeps", {Key(0xCE)}, kPick49First, kPick49Second, nullptr},
        // The 0 keeps row 3; the scan code answers row 4's prompt at once.
        PromptCase{"ExtendedUpKeeps", {Extended(0x48)}, kPick49First, kPick49Second, kPick49Third},
        PromptCase{"ExtendedScanNRejects", {Extended(0x4E)}, kPick49First, kPick49Third, nullptr},
        PromptCase{"ExtendedScanLowerNRejects", {Extended(0x6E)}, kPick49First, kPick49Third, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

std::vector<ScriptedKey> Keeps(int count) { return std::vector<ScriptedKey>(count, Key('k')); }

std::vector<ScriptedKey> Then(std::vector<ScriptedKey> keys, std::vector<ScriptedKey> more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

struct QuitCase {
  const char* name;
  std::vector<ScriptedKey> keys;
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class QuitTest : public DialogueTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitTest, LeavesBlackScreenWithSignOffAndExitsWithZero) {
  scriptedKeys.assign(GetParam().keys.begin(), GetParam().keys.end());
  ASSERT_EQ(RunWindow(49), Ended::exited);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(scriptedKeys.empty());
  EXPECT_EQ(consoleState.attribute, 0x0F);
  ExpectSignOffScreen();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QuitTest,
    ::testing::Values(QuitCase{"FirstPrompt", {Key('Q')}},
                      QuitCase{"LowerCase", {Key('q')}},
                      QuitCase{"LaterRow", {Key('k'), Key('k'), Key('Q')}},
                      QuitCase{"AfterRedraw", {Key('N'), Key('q')}},
                      QuitCase{"ExtendedScanQ", {Extended(0x51)}},
                      QuitCase{"ExtendedScanLowerQ", {Extended(0x71)}},
                      QuitCase{"LaterScreen", Then(Keeps(20), {Key('x'), Key('k'), Key('Q')})},
                      QuitCase{"SecondScreenFirstPrompt", Then(Keeps(20), {Key('x'), Key('q')})}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a test's seam, Q ends the process itself with exit code 0.
TEST_F(DialogueTest, QuitEndsTheProcessWithZero) {
  pickExit = exit.Original();
  TypeText("Q");
  EXPECT_EXIT(RunWindow(49), ::testing::ExitedWithCode(0), "");
}

// Rows 3 to 22 hold the picks of seed 1 in order, the twentieth last.
void ExpectFullScreenOfPicks() {
  EXPECT_EQ(Row(1), RowWith(24, "Pick 6 1-49 Tavek Picks Window"));
  EXPECT_EQ(Row(2), BlankRow());
  EXPECT_EQ(Row(3), RowWith(1, kPick49First));
  EXPECT_EQ(Row(4), RowWith(1, kPick49Second));
  for (int row = 3; row <= 22; ++row) EXPECT_EQ(Row(row).substr(61), std::string(19, ' '));
  EXPECT_EQ(Row(22), RowWith(1, kPick49Twentieth));
  EXPECT_EQ(Row(23), BlankRow());
  EXPECT_EQ(Row(24), BlankRow());
}

TEST_F(DialogueTest, TwentyKeptRowsShowTheFullScreenMessage) {
  scriptedKeys.assign(20, Key('k'));
  ASSERT_EQ(RunWindow(49), Ended::keysRanOut);
  ExpectFullScreenOfPicks();
  EXPECT_EQ(Row(25), RowWith(7, kFullMessage));
  ExpectCursor(76, 24);
  EXPECT_EQ(clockReads, 1);
}

// N on the twentieth row takes n back to 18 before the full-screen test, so
// the row is drawn again and no message comes until it is kept.
TEST_F(DialogueTest, RejectOnTheTwentiethRowRedrawsItWithoutMessage) {
  scriptedKeys.assign(19, Key('k'));
  scriptedKeys.push_back(Key('N'));
  ASSERT_EQ(RunWindow(49), Ended::keysRanOut);
  EXPECT_EQ(Row(22), RowWith(1, kPick49TwentyFirst));
  EXPECT_EQ(Row(23), BlankRow());
  EXPECT_EQ(Row(25), RowWith(7, kKeepPrompt));

  ResetConsole();
  clockReads = 0;
  scriptedKeys.assign(19, Key('k'));
  scriptedKeys.push_back(Key('n'));
  scriptedKeys.push_back(Key('k'));
  ASSERT_EQ(RunWindow(49), Ended::keysRanOut);
  EXPECT_EQ(Row(22), RowWith(1, kPick49TwentyFirst));
  EXPECT_EQ(Row(25), RowWith(7, kFullMessage));
}

// After the full screen's key: cleared, the same title, a fresh reading of
// the clock (seed 2 here), the next pick on row 3. An extended key's scan
// code ends the wait by itself.
TEST_F(DialogueTest, KeyAfterFullScreenStartsAFreshReseededScreen) {
  struct {
    const char* name;
    std::vector<ScriptedKey> keys;
  } cases[] = {{"AnyKey", Then(Keeps(20), {Key('x')})},
               {"ExtendedKey", Then(Keeps(19), {Extended(0x48)})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetConsole();
    clockReads = 0;
    scriptedKeys.assign(c.keys.begin(), c.keys.end());
    ASSERT_EQ(RunWindow(49), Ended::keysRanOut);
    EXPECT_EQ(clockReads, 2);
    EXPECT_EQ(Row(1), RowWith(24, "Pick 6 1-49 Tavek Picks Window"));
    EXPECT_EQ(Row(2), BlankRow());
    EXPECT_EQ(Row(3), RowWith(1, kPick49Seed2First));
    for (int row = 4; row <= 24; ++row) EXPECT_EQ(Row(row), BlankRow()) << "row " << row;
    EXPECT_EQ(Row(25), RowWith(7, kKeepPrompt));
    EXPECT_TRUE(EveryCellHas(0x1F));
  }
}

// ---- The whole dialogue ----

TEST_F(DialogueTest, MainRunsEntryThenOpensTheWindowOnAClearedScreen) {
  TypeText("\r49\rz");
  ASSERT_EQ(Run(PickMain), Ended::keysRanOut);
  EXPECT_EQ(Row(1), RowWith(24, "Pick 6 1-49 Tavek Picks Window"));
  EXPECT_EQ(Row(3), RowWith(1, kPick49First));
  for (int row = 4; row <= 24; ++row) EXPECT_EQ(Row(row), BlankRow()) << "row " << row;
  EXPECT_EQ(Row(25), RowWith(7, kKeepPrompt));
  EXPECT_TRUE(EveryCellHas(0x1F));
}

TEST_F(DialogueTest, ExtendedKeyAtTheRangeWaitAnswersTheFirstPrompt) {
  TypeText("49\r");
  TypeExtended(0x51);
  ASSERT_EQ(Run(PickMain), Ended::exited);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(DevCalls().kbdCharIn, 4);
  ExpectSignOffScreen();
}

struct EntryCase {
  const char* keys;
  bool drawable;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << Shown(c.keys); }

class LowEntryTest : public DialogueTest, public ::testing::WithParamInterface<EntryCase> {};

// An entry below six values is shown, then the start screen comes back and
// the field is read again; six or more open the window.
TEST_P(LowEntryTest, StartScreenReturnsUntilSixValuesCanBeDrawn) {
  TypeText(GetParam().keys);
  TypeText("z");
  ASSERT_EQ(Run(PickMain), Ended::keysRanOut);
  if (GetParam().drawable) {
    EXPECT_EQ(Row(25), RowWith(7, kKeepPrompt));
  } else {
    ExpectStartScreen();
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, LowEntryTest,
                         ::testing::Values(EntryCase{"5\r", false}, EntryCase{"-5\r", false},
                                           EntryCase{"1\r", false}, EntryCase{"0\r", false},
                                           EntryCase{"-\r", false}, EntryCase{"x", false},
                                           EntryCase{"6\r", true}, EntryCase{"-6\r", true}));

TEST_F(DialogueTest, SecondEntryAfterALowOneOpensTheWindow) {
  TypeText("5\rz49\rz");
  ASSERT_EQ(Run(PickMain), Ended::keysRanOut);
  EXPECT_EQ(enteredUpper, 49);
  EXPECT_EQ(Row(1), RowWith(24, "Pick 6 1-49 Tavek Picks Window"));
  EXPECT_EQ(Row(3), RowWith(1, kPick49First));
  EXPECT_EQ(Row(25), RowWith(7, kKeepPrompt));
}

// Each try starts from 0, so a field without digits after a low entry shows
// 0 rather than the earlier number.
TEST_F(DialogueTest, FieldWithoutDigitsOnASecondTryShowsZero) {
  TypeText("5\rzx");
  ASSERT_EQ(Run(PickMain), Ended::keysRanOut);
  EXPECT_EQ(enteredUpper, 0);
  EXPECT_EQ(Row(8), RangeLine(0));
}

// Failing reads leave the field without digits, so every try is refused;
// the dialogue still comes back once the keys run out instead of spinning.
TEST_F(DialogueTest, FailingReadsNeverOpenTheWindow) {
  for (int i = 0; i < 10; ++i) TypeFailedRead();
  ASSERT_EQ(Run(PickMain), Ended::keysRanOut);
  EXPECT_EQ(DevCalls().kbdCharIn, 11);
  ExpectStartScreen();
}

// ---- The journal of kept rows

// The numbers of a pick row as the journal and the printed rows write
// them: "2 5 6 15 33 34".
std::string Numbers(const std::string& pickRow) {
  std::istringstream fields(pickRow);
  std::string numbers;
  for (std::string field; fields >> field;)
    if (field != "-") numbers += (numbers.empty() ? "" : " ") + field;
  return numbers;
}

// The same of the 1-based screen row.
std::string NumbersOnRow(int row) { return Numbers(Row(row)); }

std::string journalPath;

struct Wait {
  size_t saved;   // journal lines while the key was awaited
  int rowsShown;  // pick rows on the screen then
};
std::vector<Wait> waits;

// The range and the numbers of each journal line, "1-49\t2 5 6 15 33 34".
std::vector<std::string> SavedLines() {
  std::ifstream in(journalPath);
  std::vector<std::string> saved;
  for (std::string line; std::getline(in, line);) saved.push_back(line.substr(line.find('\t') + 1));
  return saved;
}

class JournalInWindowTest : public DialogueTest {
 protected:
  void SetUp() override {
    DialogueTest::SetUp();
    char pattern[] = "/tmp/pick6-dialogue-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    journalPath = dir + "/picks";
    ASSERT_EQ(JournalOpen(journalPath.c_str()), 0);
    waits.clear();
  }
  void TearDown() override {
    JournalClose();
    std::filesystem::remove_all(dir);
  }

  std::string dir;
};

// The fixture's key source, noting at every wait what the journal holds.
int NotingKeySource(DeviceKey* key) {
  int rows = 0;
  while (rows < 20 && Row(3 + rows) != BlankRow()) ++rows;
  waits.push_back({SavedLines().size(), rows});
  return ScriptedKeySource(key);
}

// At every wait the journal holds exactly the rows kept so far, in their
// order: a reject and the row still waiting for its answer are not there.
TEST_F(JournalInWindowTest, HoldsEachKeptRowFromTheMomentItIsKept) {
  DevAttachKeySource(NotingKeySource);
  scriptedKeys.assign({Key('k'), Key('N'), Key(' '), Key('\r')});
  ASSERT_EQ(RunWindow(49), Ended::keysRanOut);
  EXPECT_EQ(SavedLines(), (std::vector<std::string>{"1-49\t" + NumbersOnRow(3), "1-49\t" + NumbersOnRow(4),
                                                    "1-49\t" + NumbersOnRow(5)}));
  EXPECT_EQ(NumbersOnRow(3), Numbers(kPick49First));
  EXPECT_EQ(NumbersOnRow(4), Numbers(kPick49Third));  // the second was rejected
  // Waits for the answers to rows 1, 2, 2 again, 3, then 4.
  std::vector<std::pair<size_t, int>> seen;
  for (const Wait& wait : waits) seen.push_back({wait.saved, wait.rowsShown});
  EXPECT_EQ(seen, (std::vector<std::pair<size_t, int>>{{0, 1}, {1, 2}, {1, 2}, {2, 3}, {3, 4}}));
}

// Q quits without keeping the row it answers.
TEST_F(JournalInWindowTest, QuitLeavesOutTheRowOnScreen) {
  scriptedKeys.assign({Key('k'), Key('k'), Key('q')});
  ASSERT_EQ(RunWindow(49), Ended::exited);
  EXPECT_EQ(SavedLines(), (std::vector<std::string>{std::string("1-49\t") + Numbers(kPick49First),
                                                    std::string("1-49\t") + Numbers(kPick49Second)}));
}

// The twentieth row is saved before the full-screen wait, and the rows of
// the next screen follow.
TEST_F(JournalInWindowTest, AFullScreenIsSavedBeforeItsWait) {
  DevAttachKeySource(NotingKeySource);
  scriptedKeys.assign(20, Key('k'));
  scriptedKeys.insert(scriptedKeys.end(), {Key('x'), Key('k')});
  ASSERT_EQ(RunWindow(49), Ended::keysRanOut);
  ASSERT_EQ(waits.size(), 23u);
  EXPECT_EQ(waits[20].saved, 20u);  // the full-screen wait
  EXPECT_EQ(waits[20].rowsShown, 20);
  std::vector<std::string> saved = SavedLines();
  ASSERT_EQ(saved.size(), 21u);
  EXPECT_EQ(saved[0], "1-49\t" + Numbers(kPick49First));
  EXPECT_EQ(saved[19], "1-49\t" + Numbers(kPick49Twentieth));
  EXPECT_EQ(saved[20], "1-49\t" + Numbers(kPick49Seed2First));
}

// The range is written as the title shows it.
TEST_F(JournalInWindowTest, TheRangeIsTheTitles) {
  TypeText("k");
  ASSERT_EQ(RunWindow(-9), Ended::keysRanOut);
  EXPECT_EQ(SavedLines(), (std::vector<std::string>{"1-119\t2 3 4 7 8 9"}));
}

// ---- The printed rows

std::string printed;
std::vector<size_t> batches;
int stopAtBatch = 0;  // the sink's answer is 7 at that batch; 0: never

int CollectingSink(const char* bytes, size_t size) {
  printed.append(bytes, size);
  batches.push_back(size);
  return static_cast<int>(batches.size()) == stopAtBatch ? 7 : 0;
}

std::vector<std::string> PrintRows(int32_t upper, int32_t count) {
  printed.clear();
  batches.clear();
  stopAtBatch = 0;
  EXPECT_EQ(PickPrintRows(upper, count, CollectingSink), 0);
  std::vector<std::string> lines;
  std::istringstream in(printed);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int SameSecondClock(RndDateTime* now) {
  *now = RndDateTime{1993, 12, 5, 14, 30, 17};
  return 0;
}

// Under one clock second, the printed rows are the rows of the first
// screen of a session started in that second.
TEST_F(DialogueTest, PrintedRowsAreTheFirstScreenOfTheSameSecond) {
  ScopedOverride<int (*)(RndDateTime*)> sameSecond{rndReadClock, SameSecondClock};
  for (int32_t upper : {49, 6, 99}) {
    SCOPED_TRACE(upper);
    ResetConsole();
    scriptedKeys.assign(19, Key('k'));
    ASSERT_EQ(RunWindow(upper), Ended::keysRanOut);
    std::vector<std::string> lines = PrintRows(upper, 20);
    ASSERT_EQ(lines.size(), 20u);
    for (int row = 3; row <= 22; ++row) EXPECT_EQ(lines[static_cast<size_t>(row - 3)], NumbersOnRow(row));
  }
}

// One clock reading: the twenty-first row continues the sequence as the
// window's does after a reject of the twentieth, with no reseed.
TEST_F(DialogueTest, PrintSeedsOnceFromTheClock) {
  std::vector<std::string> lines = PrintRows(49, 21);
  EXPECT_EQ(clockReads, 1);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0], Numbers(kPick49First));
  EXPECT_EQ(lines[19], Numbers(kPick49Twentieth));
  EXPECT_EQ(lines[20], Numbers(kPick49TwentyFirst));
}

// Many rows: whole lines in batches no larger than stated, each line six
// distinct ascending numbers in range, single spaces between them.
TEST_F(DialogueTest, PrintSendsWholeLinesInBatches) {
  std::vector<std::string> lines = PrintRows(49, 10000);
  ASSERT_EQ(lines.size(), 10000u);
  EXPECT_GT(batches.size(), 1u);
  size_t offset = 0;
  for (size_t size : batches) {
    EXPECT_LE(size, kPickPrintBatch);
    offset += size;
    EXPECT_EQ(printed[offset - 1], '\n');
  }
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    std::vector<int> numbers;
    for (int n; fields >> n;) numbers.push_back(n);
    ASSERT_EQ(numbers.size(), 6u) << line;
    std::string rebuilt;
    for (int n : numbers) rebuilt += (rebuilt.empty() ? "" : " ") + std::to_string(n);
    ASSERT_EQ(rebuilt, line);
    for (size_t k = 0; k < numbers.size(); ++k) {
      ASSERT_TRUE(numbers[k] >= 1 && numbers[k] <= 49) << line;
      if (k > 0) {
        ASSERT_LT(numbers[k - 1], numbers[k]) << line;
      }
    }
  }
}

TEST_F(DialogueTest, PrintStopsAtTheSinksFirstRefusal) {
  printed.clear();
  batches.clear();
  stopAtBatch = 2;
  EXPECT_EQ(PickPrintRows(49, 10000, CollectingSink), 7);
  EXPECT_EQ(batches.size(), 2u);
}

}  // namespace
