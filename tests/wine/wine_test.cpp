// The Windows build, pick6.exe, in Wine's console in a private tmux pane,
// with the expectations of the Linux end-to-end tests: the screens cell by
// cell in their colours, whole sessions, keys without a character as scan
// codes, a window too small and back, Ctrl-C, the refusals, and the seed of
// a frozen clock.
//
// Wine's console in a terminal takes the terminal's size once, at its
// start, and never again: a resized pane leaves the console as it was. So
// the window is resized as a Windows user would, through the console API,
// by the helper console_size.exe attached to pick6's console.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e_steps.h"
#include "pick6_screens.h"
#include "subprocess.h"
#include "tmux_session.h"

namespace e2e {
namespace {

// Ctrl-C's STATUS_CONTROL_C_EXIT, 0xC000013A, as a Unix parent sees it
// under Wine: its low byte.
constexpr int kInterruptStatus = 0x3A;

// The one Wine prefix of the run (its wineserver started by the fixture),
// no debug output in the pane, and what Wine writes kept in the build
// directory: its home, XDG directories and temporary files there, and no
// menu entries made for the programs it runs (wine_prefix.sh sets the same).
std::vector<std::string> WineVariables() {
  const std::string home = PICK6_WINE_HOME;
  return {std::string("WINEPREFIX=") + PICK6_WINE_PREFIX,
          "WINEDEBUG=-all",
          "WINEDLLOVERRIDES=winemenubuilder.exe=d",
          "HOME=" + home,
          "XDG_CONFIG_HOME=" + home + "/config",
          "XDG_DATA_HOME=" + home + "/data",
          "XDG_CACHE_HOME=" + home + "/cache",
          "TMPDIR=" + home + "/tmp"};
}

std::vector<std::string> WineEnvironment(std::vector<std::string> more = {}) {
  for (const std::string& variable : WineVariables()) more.push_back(variable);
  return more;
}

// The same as shell words, to go before a command.
std::string WineShellVariables() {
  std::string words;
  for (const std::string& variable : WineVariables()) {
    size_t equals = variable.find('=');
    words += variable.substr(0, equals + 1) + ShellQuote(variable.substr(equals + 1)) + " ";
  }
  return words;
}

// What goes around a Wine program's command line. Wine's console host gives
// the terminal its settings back on its own time, after the program has
// ended, and under load after the shell goes on; so the shell stays (its
// trap survives the Ctrl-C that Wine passes on to the terminal's process
// group, and the program starts with the signal's default) and keeps the
// status while the terminal's settings are polled, for two seconds at
// most, until they are those from before the run, which the wrapper then
// checks.
const std::string kBeforeWine = "trap : INT QUIT; ";
const std::string kAfterWine =
    "; status=$?; i=0; while [ \"$(stty -g)\" != \"$(cat before)\" ] && [ $i -lt 40 ]; do sleep 0.05; "
    "i=$((i + 1)); done; exit $status";

// pick6.exe's command line after `before` (a command that runs the words
// after it, as faketime does), or that of a copy of it in the test's
// directory named `copy`. Started as from a shell, in the console of a
// parent that stands in for cmd.exe (console_parent); `alone`, as a
// double-click starts it, the only process of its console.
std::string WineCommand(const std::string& arguments, const std::string& before = "", const std::string& copy = "",
                        bool alone = false) {
  std::string program = ShellQuote(PICK6_WINDOWS_EXE);
  std::string copying = copy.empty() ? "" : "cp " + program + " " + copy + " && ";
  std::string parent = alone ? "" : ShellQuote(PICK6_CONSOLE_PARENT_EXE) + " ";
  return kBeforeWine + copying + before + ShellQuote(PICK6_WINE64) + " " + parent + (copy.empty() ? program : copy) +
         " " + arguments + kAfterWine;
}

// Wine's console puts the pane's terminal in raw mode a moment after it has
// drawn the first screen: keys typed before that are echoed by the terminal
// itself, which moves the cursor behind the console's back and garbles the
// screens that follow. A person starts typing later; a test waits for it.
void WaitForRawPane(const TmuxSession& tmux) {
  std::string cooked = tmux.ReadFile("before");
  for (int tries = 0; tries < 200 && tmux.PaneSettings() == cooked; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_NE(tmux.PaneSettings(), cooked) << "the pane never left its cooked mode";
}

// Starts pick6.exe in the pane and waits for the start screen's prompt, with
// the pane's terminal raw.
Screen Start(TmuxSession& tmux, Player& player, const std::vector<std::string>& environment = {},
             const std::string& before = "", const std::string& copy = "") {
  tmux.StartCommand(WineCommand("", before, copy), WineEnvironment(environment));
  Screen screen = player.Until(CheckUpperPrompt);
  WaitForRawPane(tmux);
  return screen;
}

Screen StartAtRangeLine(TmuxSession& tmux, Player& player, const std::vector<std::string>& environment = {},
                        const std::string& before = "", const std::string& copy = "") {
  Start(tmux, player, environment, before, copy);
  return player.EnterUpper("49\r", 49);
}

// The tests share one wineserver, where console_size finds its program by
// name: the resized one runs under a name of its own.
constexpr char kResizedName[] = "pick6-resized.exe";

// Resizes the window and buffer of the console of kResizedName; with top,
// makes the buffer columns x rows and moves the window to row top.
void ResizeConsole(int columns, int rows, int top = -1) {
  std::vector<std::string> command = {"env"};
  for (const std::string& variable : WineVariables()) command.push_back(variable);
  for (const std::string& word : {std::string(PICK6_WINE64), std::string(PICK6_CONSOLE_SIZE_EXE),
                                  std::string(kResizedName), std::to_string(columns), std::to_string(rows)})
    command.push_back(word);
  if (top >= 0) command.push_back(std::to_string(top));
  RunResult result = Run(command, "/dev/null");
  ASSERT_EQ(result.status, 0) << "console_size failed";
}

// What the console's host does after the program, not the program's to
// judge: the shell's line in whatever colours it leaves; and the sign-off
// in the user's buffer, which Wine's console starts blank, on its first row.
void ForWine(Player& player) {
  player.LeaveTheShellsColours();
  player.SignOffOnRow(1);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string PickText(const Pick& pick) {
  std::string text;
  for (int number : pick) text += (text.empty() ? "" : " ") + std::to_string(number);
  return text;
}

TEST(WineStartScreen, CellByCellInWhiteOnBlueWithTheCursorBehindThePrompt) {
  TmuxSession tmux;
  Player player(tmux);
  ForWine(player);
  Screen screen = Start(tmux, player);
  EXPECT_TRUE(screen.cursorVisible);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_FALSE(screen.At(column, row).bold || screen.At(column, row).blink) << "(" << column << ", " << row << ")";
}

TEST(WineSession, KeepRejectFillAScreenStartTheNextAndQuit) {
  TmuxSession tmux;
  Player player(tmux);
  ForWine(player);
  StartAtRangeLine(tmux, player);
  player.Answer("x", 1);
  player.Answer(" ", 2);
  player.Answer("nk", 3);  // a rejected row is drawn again in its place
  player.Answer("N\r", 4);
  player.Answer(Repeat("k", 16), 20);
  player.Answer("k", 20, true);
  player.Answer("n", 1);
  player.Quit("q");
}

// Keys without a character (TwoReadKey, e2e_steps.h), as on Linux.

class WineTwoReads : public ::testing::TestWithParam<TwoReadKey> {};

TEST_P(WineTwoReads, EachReadAnswersTheNextWait) {
  const TwoReadKey& c = GetParam();
  TmuxSession tmux;
  Player player(tmux, c.rowsBefore < 0 ? 9 : 49, c.rowsBefore < 0 ? 9 : 49);
  ForWine(player);
  if (c.rowsBefore < 0) {
    Start(tmux, player);
    tmux.Type("9");
  } else {
    StartAtRangeLine(tmux, player);
  }
  player.PlayTwoReads(c);
}

// The extended keys of every platform, and two that the console reads in
// its own way.
std::vector<TwoReadKey> WineKeys() {
  std::vector<TwoReadKey> keys(std::begin(kExtendedKeys), std::end(kExtendedKeys));
  // 0 ends the one-digit field and is the range line's key; the scan code
  // 0x48 opens the picks window.
  keys.push_back(TwoReadKey{"UpEndsTheRangeField", -1, "\x1b[A", 1, false});
  // Wine's console turns the VT220 Home (tmux's for this pane) into an
  // event without character, scan code or virtual key: no key at all,
  // where Linux reads Home; xterm's Home is read as Home.
  keys.push_back(TwoReadKey{"Vt220HomeIsNoKeyXtermHomeIsHome", 1, "\x1b[1~\x1b[H", 3, false});
  return keys;
}

INSTANTIATE_TEST_SUITE_P(Keys, WineTwoReads, ::testing::ValuesIn(WineKeys()),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(WineResize, ASmallerWindowShowsTheNoticeAnswersNoKeyAndTheLargerOneTheExactPicture) {
  TmuxSession tmux;
  Player player(tmux);
  ForWine(player);
  StartAtRangeLine(tmux, player, {}, "", kResizedName);
  Screen before = player.Answer("kk", 2);

  ASSERT_NO_FATAL_FAILURE(ResizeConsole(70, 20));
  const std::string notice = "pick6 needs 80 x 25; this console window is 70 x 20";
  // The pane stays 80 x 25: only the console's 70 x 20 are drawn.
  Screen small = player.Until([&](const Screen& s) -> std::string {
    if (s.Text(1, 1, static_cast<int>(notice.size())) != notice) return "row 1 is \"" + s.Text(1) + "\"";
    for (int row = 1; row <= 20; ++row)
      for (int column = row == 1 ? static_cast<int>(notice.size()) + 1 : 1; column <= 70; ++column) {
        const Cell& cell = s.At(column, row);
        if (cell.glyph != " " || cell.bg != kDefaultColour)
          return "(" + std::to_string(column) + ", " + std::to_string(row) + ") drawn";
      }
    return "";
  });
  tmux.Type("k");  // dropped: nothing may be answered unseen
  EXPECT_EQ(tmux.WaitUntilStill().Text(1, 1, static_cast<int>(notice.size())), notice);

  ASSERT_NO_FATAL_FAILURE(ResizeConsole(80, 25));
  Screen back = tmux.WaitFor([&](const Screen& s) { return s == before; });
  EXPECT_TRUE(back == before) << back.Dump() << "\nbefore:\n" << before.Dump();
  player.Answer("k", 3);
  player.Quit();
}

// Started from a shell whose buffer is taller than its window, with the
// window scrolled back into the history: pick6 draws in a buffer of its own,
// follows it when that is made taller and its window moved, and on exit the
// user's buffer holds its history as it was, the sign-off on the line below
// it (console_shell.cpp, which reads the buffer back).
TEST(WineBuffer, TheUsersTallerBufferKeepsItsHistoryAndGetsTheSignOff) {
  TmuxSession tmux;
  Player player(tmux);
  ForWine(player);
  tmux.StartCommand(kBeforeWine + "cp " + ShellQuote(PICK6_WINDOWS_EXE) + " " + kResizedName + " && " +
                        ShellQuote(PICK6_WINE64) + " " + ShellQuote(PICK6_CONSOLE_SHELL_EXE) + " buffer.txt " +
                        kResizedName + kAfterWine,
                    WineEnvironment());
  player.Until(CheckUpperPrompt);
  WaitForRawPane(tmux);
  player.EnterUpper("49\r", 49);
  player.Answer("kk", 2);
  // pick6's own buffer made 80 x 60, its window moved to rows 20-44: the
  // picture is drawn whole where the window is.
  ASSERT_NO_FATAL_FAILURE(ResizeConsole(80, 60, 20));
  player.Answer("k", 3);
  tmux.Type("q");
  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, 0));

  std::vector<std::string> rows = Lines(tmux.ReadFile("buffer.txt"));
  ASSERT_EQ(rows.size(), 60u) << tmux.ReadFile("buffer.txt");
  for (int row = 0; row < 40; ++row) {
    char history[32];
    std::snprintf(history, sizeof history, "%d|history %02d|7", row, row + 1);
    EXPECT_EQ(rows[static_cast<size_t>(row)], history);
  }
  EXPECT_TRUE(rows[40].starts_with("40|     " + std::string(kProgramTitle))) << rows[40];
  EXPECT_TRUE(rows[40].ends_with("|f")) << rows[40] << ": not white on black";
  for (int row = 41; row < 60; ++row) EXPECT_EQ(rows[static_cast<size_t>(row)], std::to_string(row) + "||7");
}

TEST(WineInterrupt, CtrlCEndsWithTheInterruptStatusAndGivesBackTheUsersBuffer) {
  TmuxSession tmux;
  Player player(tmux);
  ForWine(player);
  StartAtRangeLine(tmux, player);
  player.Answer("kk", 2);
  tmux.SendKey("C-c");
  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, kInterruptStatus));
  std::string shellLine = "[exit " + std::to_string(kInterruptStatus) + "]";
  // The picture went with pick6's own buffer: the user's, which Wine's
  // console starts blank, is back as it was, with the shell's line.
  auto back = [&](const Screen& s) {
    if (!s.Find(shellLine)) return false;
    for (int row = 1; row <= s.height; ++row)
      for (int column = 1; column <= s.width; ++column)
        if (s.At(column, row).bg != kDefaultColour ||
            (s.At(column, row).glyph != " " && row != s.Find(shellLine)->second))
          return false;
    return true;
  };
  Screen screen = tmux.WaitFor(back);
  EXPECT_TRUE(back(screen)) << screen.Dump();
  EXPECT_TRUE(screen.cursorVisible);
}

// Runs that end before the dialogue: status 2, one line on standard error,
// nothing drawn.
struct Refusal {
  const char* name;
  int width;
  const char* arguments;
  const char* line;
  friend std::ostream& operator<<(std::ostream& out, const Refusal& c) { return out << c.name; }
};

class WineRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(WineRefuses, WithOneLineAndNothingDrawn) {
  const Refusal& c = GetParam();
  TmuxSession tmux(c.width, 25);
  tmux.StartCommand(WineCommand(std::string(c.arguments) + " 2> err"), WineEnvironment());
  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, 2));
  EXPECT_EQ(Lines(tmux.ReadFile("err")), std::vector<std::string>{c.line});
  Screen screen = tmux.WaitFor([](const Screen& s) { return CheckOnlyAtTopLeft(s, "[exit 2]").empty(); });
  EXPECT_EQ(CheckOnlyAtTopLeft(screen, "[exit 2]"), "") << screen.Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WineRefuses,
    ::testing::Values(Refusal{"WindowOneColumnShort", 79, "",
                              "pick6: needs a console window of at least 80 x 25, this one is 79 x 25"},
                      Refusal{"StdoutIsAFile", 80, "> out", "pick6: standard output is not a console"},
                      Refusal{"StdinIsAFile", 80, "< /dev/null", "pick6: standard input is not a console"},
                      Refusal{"SaveInAMissingDirectory", 80, "--save missing/picks",
                              "pick6: cannot append to 'missing/picks': No such file or directory"},
                      Refusal{"SaveToTheConsole", 80, "--save CON",
                              "pick6: cannot append to 'CON': it is a console window, where the rows would write "
                              "over the picture"}),
    [](const auto& instance) { return std::string(instance.param.name); });

// --help speaks of the console window and its statuses, not of a
// terminal and signals.
TEST(WineHelp, DescribesTheConsoleAndItsStatuses) {
  RunResult help = e2e::Run(
      {"sh", "-c", WineShellVariables() + ShellQuote(PICK6_WINE64) + " " + ShellQuote(PICK6_WINDOWS_EXE) + " --help"},
      "/dev/null");
  EXPECT_EQ(help.status, 0);
  std::vector<std::string> lines = Lines(help.output);
  ASSERT_GT(lines.size(), 2u) << help.output;
  EXPECT_EQ(lines[2], "Pick rows of six lottery numbers in a console window of at least 80 x 25.");
  for (const char* status : {" 129  if the console window was closed;", " 141  if the reader of --print's rows closed",
                             " 0xC000013A (STATUS_CONTROL_C_EXIT)  if ended by Ctrl-C or Ctrl-Break."})
    EXPECT_NE(help.output.find(status), std::string::npos) << status << "\n" << help.output;
  for (const char* linux : {"terminal", "SIG"}) EXPECT_EQ(help.output.find(linux), std::string::npos) << linux;
}

// Started as the only process of a new console, as a double-click starts
// it, whose window closes with the process: after the sign-off, a refusal
// or --help, a line says that pick6 waits for a key, and only the key ends
// it. From a shell (console_parent, as in every other test) no line comes.
struct Alone {
  const char* name;
  int width;
  const char* arguments;
  std::string_view shown;  // what the window shows above the line
  int status;
  friend std::ostream& operator<<(std::ostream& out, const Alone& c) { return out << c.name; }
};

constexpr char kHoldLine[] = "Press any key to close this window.";

class WineAlone : public ::testing::TestWithParam<Alone> {};

TEST_P(WineAlone, WaitsForAKeyBeforeTheConsoleCloses) {
  const Alone& c = GetParam();
  TmuxSession tmux(c.width, 25);
  Player player(tmux);
  tmux.StartCommand(WineCommand(c.arguments, "", "", true), WineEnvironment());
  if (*c.arguments == '\0' && c.width == 80) {
    player.Until(CheckUpperPrompt);
    WaitForRawPane(tmux);
    player.EnterUpper("49\r", 49);
    player.Answer("k", 1);
    tmux.Type("q");
  }
  Screen screen = tmux.WaitFor([](const Screen& s) { return s.Find(kHoldLine).has_value(); }, 20s);
  ASSERT_TRUE(screen.Find(kHoldLine)) << screen.Dump();
  std::string shown(c.shown);
  ASSERT_TRUE(screen.Find(shown)) << screen.Dump();
  EXPECT_LT(screen.Find(shown)->second, screen.Find(kHoldLine)->second) << screen.Dump();
  // Still waiting, however long nobody presses a key.
  tmux.WaitUntilStill(500ms);
  EXPECT_FALSE(tmux.FileExists("status")) << tmux.Capture().Dump();
  tmux.Type("x");
  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, c.status));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WineAlone,
    ::testing::Values(Alone{"AfterTheSignOff", 80, "", kSignOff, 0},
                      Alone{"AfterARefusal", 79, "", "pick6: needs a console window of at least 80 x 25", 2},
                      Alone{"AfterHelp", 80, "--help", "pick6 waits for a key before the window closes.", 0}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Wine under a frozen clock: its waits run on the monotonic clock, which
// stays real; the files' times stay real too, or Wine takes the prefix for
// one made by another version of it and updates it on every start.
const std::vector<std::string> kFrozenWine = {"TZ=UTC0", "FAKETIME_DONT_FAKE_MONOTONIC=1", "NO_FAKE_STAT=1"};

// Linux's and Windows' --print under the same frozen second and TZ; the
// rows' lines, and the Windows run's status and raw output.
struct PrintPair {
  std::vector<std::string> linux;
  RunResult windows;
};

PrintPair PrintOnBoth(const std::string& faketime, const std::string& tz) {
  std::string zone = "TZ=" + ShellQuote(tz) + " ";
  RunResult onLinux =
      e2e::Run({"sh", "-c", zone + "exec " + faketime + TmuxSession::Pick6Command("--print 49 20")}, "/dev/null");
  RunResult windows =
      e2e::Run({"sh", "-c",
                zone + "FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 " + WineShellVariables() + faketime +
                    ShellQuote(PICK6_WINE64) + " " + ShellQuote(PICK6_WINDOWS_EXE) + " --print 49 20"},
               "/dev/null");
  return PrintPair{Lines(onLinux.output), windows};
}

// Under a frozen clock, the rows of --print are the same on both builds for
// the same TZ, which pick6 reads by its own rules on both, whatever the C
// library would make of it; and under TZ=UTC0 the first screen of picks is
// what Linux's --print gives for that second.
TEST(WineClock, AFrozenSecondSeedsTheRowsOfLinuxPrint) {
  const std::string frozen = "2024-07-04 20:15:07";
  const std::string faketime = ShellQuote(PICK6_FAKETIME) + " -f " + ShellQuote(frozen) + " ";
  for (const char* tz : {"Europe/Berlin", "America/New_York", "garbage", "EST5EDT", "JST-9"}) {
    PrintPair rows = PrintOnBoth(faketime, tz);
    ASSERT_EQ(rows.linux.size(), 20u) << tz;
    EXPECT_EQ(rows.windows.status, 0) << tz;
    EXPECT_EQ(Lines(rows.windows.output), rows.linux) << tz;
  }
  PrintPair rows = PrintOnBoth(faketime, "UTC0");
  ASSERT_EQ(rows.linux.size(), 20u);
  EXPECT_EQ(rows.windows.status, 0);
  EXPECT_EQ(Lines(rows.windows.output), rows.linux);
  EXPECT_EQ(rows.windows.output.find('\r'), std::string::npos) << "lines end in LF, as on Linux";

  TmuxSession tmux;
  Player player(tmux);
  ForWine(player);
  StartAtRangeLine(tmux, player, kFrozenWine, faketime);
  Screen screen = player.Answer(Repeat("k", 20), 20);
  for (int row = 3; row <= 22; ++row)
    EXPECT_EQ(PickText(ReadPick(screen, row)), rows.linux[static_cast<size_t>(row - 3)]) << "row " << row;
  player.Quit();
}

// --save as on Linux: each kept row a line of the same form, ending in LF,
// the moment it is kept; a rejected row, and the row shown at Q, are not.
TEST(WineSave, KeptRowsAreLinesAsOnLinux) {
  TmuxSession tmux;
  Player player(tmux);
  ForWine(player);
  tmux.StartCommand(WineCommand("--save picks"), WineEnvironment());
  player.Until(CheckUpperPrompt);
  WaitForRawPane(tmux);
  player.EnterUpper("49\r", 49);
  player.Answer("k", 1);
  player.Answer("k", 2);
  player.Answer("n", 2);
  Screen screen = player.Answer("k", 3);
  std::vector<std::string> kept;
  for (int row = 3; row <= 4; ++row) kept.push_back("\t1-49\t" + PickText(ReadPick(screen, row)));
  player.Quit();
  std::string text = tmux.ReadFile("picks");
  EXPECT_EQ(text.find('\r'), std::string::npos) << "lines end in LF, as on Linux";
  std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 2u) << text;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), 19 + kept[i].size()) << lines[i];  // the date and time, to the second
    EXPECT_TRUE(lines[i].ends_with(kept[i])) << lines[i];
    EXPECT_EQ(lines[i][10], 'T') << lines[i];
  }
}

// The local date and time of utc under tz as this system's C library reads
// it, in the form of a journal line's stamp.
std::string LinuxStamp(const std::string& tz, int64_t utc) {
  const char* saved = std::getenv("TZ");
  std::string before = saved ? saved : "";
  setenv("TZ", tz.c_str(), 1);
  tzset();
  time_t seconds = static_cast<time_t>(utc);
  tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  if (saved)
    setenv("TZ", before.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  return stamp;
}

// A row kept under a frozen second: the journal's stamps on Windows agree
// with Linux's for the same TZ and second. A POSIX TZ is read by its rules
// either side of each of the zone's changes; a name only a zone database
// knows, or none, gives the system's own zone, which under Wine follows
// the host's TZ.
TEST(WineClock, TheJournalsStampsAreLinuxsForTheSameZoneAndSecond) {
  struct Case {
    const char* tz;
    int64_t utc;
  } cases[] = {
      // 2026: EST5EDT changes at 03-08 07:00 and 11-01 06:00 UTC, CET-1CEST at
      // 03-29 01:00 and 10-25 01:00 UTC; each instant's local time occurs once.
      {"EST5EDT", 1772953200 - 1800},
      {"EST5EDT", 1772953200 + 1800},
      {"EST5EDT", 1793512800 - 5400},
      {"EST5EDT", 1793512800 + 5400},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1774746000 - 1800},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1774746000 + 1800},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1792890000 - 5400},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1792890000 + 5400},
      {"Europe/Berlin", 1783159200},
      {"garbage", 1783159200},
  };
  for (const Case& c : cases) {
    std::string stamp = LinuxStamp(c.tz, c.utc);
    SCOPED_TRACE(std::string(c.tz) + " at " + stamp);
    // faketime reads the frozen time as local time in the program's zone.
    std::string frozen = stamp.substr(0, 10) + " " + stamp.substr(11);
    TmuxSession tmux;
    Player player(tmux);
    ForWine(player);
    tmux.StartCommand(WineCommand("--save picks", ShellQuote(PICK6_FAKETIME) + " -f " + ShellQuote(frozen) + " "),
                      WineEnvironment({std::string("TZ=") + c.tz, "FAKETIME_DONT_FAKE_MONOTONIC=1", "NO_FAKE_STAT=1"}));
    player.Until(CheckUpperPrompt);
    WaitForRawPane(tmux);
    player.EnterUpper("49\r", 49);
    player.Answer("k", 1);  // the range line's wait key: the first row
    player.Answer("k", 2);  // the first row kept
    player.Quit();
    std::vector<std::string> lines = Lines(tmux.ReadFile("picks"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 19), stamp);
  }
}

// --save takes any name as typed, and a device that is not a console as
// Linux takes /dev/null: the rows kept, status 0, nothing on standard error.
struct SaveTarget {
  const char* name;
  const char* file;  // as typed
  bool created;      // a file of that name holds the rows afterwards
  friend std::ostream& operator<<(std::ostream& out, const SaveTarget& c) { return out << c.name; }
};

class WineSaveTo : public ::testing::TestWithParam<SaveTarget> {};

TEST_P(WineSaveTo, KeepsTheRowsAndEndsWell) {
  const SaveTarget& c = GetParam();
  TmuxSession tmux;
  Player player(tmux);
  ForWine(player);
  // Wine reads the command line in the locale's character set.
  tmux.StartCommand(WineCommand("--save " + ShellQuote(c.file) + " 2> err"), WineEnvironment({"LANG=C.UTF-8"}));
  player.Until(CheckUpperPrompt);
  WaitForRawPane(tmux);
  player.EnterUpper("49\r", 49);
  player.Answer("k", 1);
  player.Answer("k", 2);
  Screen screen = player.Answer("k", 3);  // two rows kept
  player.Quit();
  EXPECT_EQ(tmux.ReadFile("err"), "");
  if (!c.created) return;
  std::vector<std::string> lines = Lines(tmux.ReadFile(c.file));
  ASSERT_EQ(lines.size(), 2u);
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_TRUE(lines[i].ends_with("\t1-49\t" + PickText(ReadPick(screen, 3 + static_cast<int>(i))))) << lines[i];
}

INSTANTIATE_TEST_SUITE_P(Targets, WineSaveTo,
                         ::testing::Values(SaveTarget{"Nul", "NUL", false}, SaveTarget{"NameOutsideTheAnsiCodePage",
                                                                                       "\xCE\xA9"
                                                                                       "caf\xC3\xA9-\xE4\xB8\xAD.txt",
                                                                                       true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// A reader that closes the pipe ends --print quietly, with SIGPIPE's status
// as on Linux.
TEST(WinePrint, AReaderThatLeavesEndsTheRowsQuietly) {
  TmuxSession tmux;
  tmux.StartCommand("(" + WineShellVariables() + ShellQuote(PICK6_WINE64) + " " + ShellQuote(PICK6_WINDOWS_EXE) +
                        " --print 49 1000000 2> err; echo $? > print-status) | head -1 > first; exit 0",
                    {});
  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, 0));
  EXPECT_EQ(tmux.ReadFile("print-status"), "141\n");
  EXPECT_EQ(tmux.ReadFile("err"), "");
  EXPECT_EQ(Lines(tmux.ReadFile("first")).size(), 1u);
}

// One console write per frame that changes anything, counted by the
// program itself (PICK6_CONSOLE_WRITES): a key costs one call, not a repaint.
TEST(WineWrites, OnePerFrame) {
  TmuxSession tmux;
  tmux.StartCommand(WineCommand("2> stats"), WineEnvironment({"PICK6_CONSOLE_WRITES=1"}));
  Player player(tmux);
  ForWine(player);
  player.Until(CheckUpperPrompt);
  WaitForRawPane(tmux);
  player.EnterUpper("49\r", 49);
  for (int rows = 1; rows <= 20; ++rows) player.Answer("k", rows);
  player.Answer("k", 20, true);
  player.Answer("k", 1);
  player.Quit();
  long frames = 0, writes = 0, keys = 0;
  // The program's line, wherever Wine put lines of its own around it.
  std::string stats = tmux.ReadFile("stats");
  size_t line = stats.find("pick6: ");
  ASSERT_NE(line, std::string::npos) << stats;
  ASSERT_EQ(std::sscanf(stats.c_str() + line, "pick6: %ld frames, %ld WriteConsoleOutputW calls, %ld keys", &frames,
                        &writes, &keys),
            3)
      << stats;
  RecordProperty("frames", static_cast<int>(frames));
  RecordProperty("writes", static_cast<int>(writes));
  RecordProperty("keys", static_cast<int>(keys));
  std::printf("%s", stats.c_str());
  EXPECT_EQ(keys, 26);  // 4, 9, Enter, the range line's key, 21 answers, q
  EXPECT_EQ(writes, frames);
}

}  // namespace
}  // namespace e2e
