// The real binary at start-up: the start screen as a person sees it, the
// refusals and command-line answers that leave the terminal alone, and the
// end of scripted input.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "e2e_steps.h"
#include "pick6_screens.h"
#include "tmux_session.h"

namespace e2e {
namespace {

// Nothing on the screen but the wrapper's "[exit N]" at the top-left corner,
// all in the terminal's default colours: the program drew nothing and did
// not move the cursor.
std::string CheckUntouched(const Screen& screen, int status) {
  return CheckOnlyAtTopLeft(screen, "[exit " + std::to_string(status) + "]");
}

int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(StartScreen, CellByCellInWhiteOnBlueWithTheCursorBehindThePrompt) {
  TmuxSession tmux;
  Screen screen = Player(tmux).Start();
  EXPECT_TRUE(screen.cursorVisible);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_FALSE(screen.At(column, row).bold || screen.At(column, row).blink) << "(" << column << ", " << row << ")";
}

// Runs that end before the dialogue: the exit status, what reached the
// files, and a terminal left exactly as it was.
struct NoDialogueCase {
  const char* name;
  int width;
  int height;
  const char* arguments;
  int status;
  std::vector<std::string> stderrHolds;       // each must appear in one line
  std::vector<std::string> stdoutHolds;       // empty: nothing written
  std::vector<std::string> environment = {};  // NAME=value entries for the run
  int stderrLines = 1;                        // lines on standard error when it holds any
  // Test names and messages show the case by its name.
  friend std::ostream& operator<<(std::ostream& out, const NoDialogueCase& c) { return out << c.name; }
};

class NoDialogue : public ::testing::TestWithParam<NoDialogueCase> {};

TEST_P(NoDialogue, AnswersWithoutTouchingTheTerminal) {
  const NoDialogueCase& c = GetParam();
  TmuxSession tmux(c.width, c.height);
  tmux.StartPick6(c.arguments, c.environment);
  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, c.status));

  std::string err = tmux.ReadFile("err");
  if (c.stderrHolds.empty()) {
    EXPECT_EQ(err, "");
  } else {
    EXPECT_EQ(LineCount(err), c.stderrLines) << err;
    for (const auto& part : c.stderrHolds) EXPECT_NE(err.find(part), std::string::npos) << err;
  }
  if (tmux.FileExists("out")) {
    std::string out = tmux.ReadFile("out");
    if (c.stdoutHolds.empty()) {
      EXPECT_EQ(out, "");
    }
    for (const auto& part : c.stdoutHolds) EXPECT_NE(out.find(part), std::string::npos) << out;
  }
  Screen screen = tmux.WaitFor([&](const Screen& s) { return CheckUntouched(s, c.status).empty(); });
  EXPECT_EQ(CheckUntouched(screen, c.status), "") << screen.Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoDialogue,
    ::testing::Values(
        NoDialogueCase{"TerminalOneRowShort", 80, 24, "2> err", 2, {"80", "25", "24"}, {}},
        NoDialogueCase{"TerminalOneColumnShort", 79, 25, "2> err", 2, {"80", "25", "79"}, {}},
        NoDialogueCase{"StdoutIsAFile", 80, 25, "> out 2> err", 2, {"pick6"}, {}},
        NoDialogueCase{
            "TerminalThatCannotPlaceTheCursor", 80, 25, "2> err", 2, {"TERM=dumb", "cursor"}, {}, {"TERM=dumb"}},
        NoDialogueCase{"UnknownArgument",
                       80,
                       25,
                       "--bogus > out 2> err",
                       2,
                       {"pick6: unknown option '--bogus'", "Try 'pick6 --help'."},
                       {},
                       {},
                       2},
        // As its neighbours do, the first of --help and --version answers,
        // whatever comes after it; an option before it that cannot be read
        // is refused first.
        NoDialogueCase{"HelpBeforeTheRest", 80, 25, "--help --version --bogus > out 2> err", 0, {}, {"Usage: pick6"}},
        NoDialogueCase{"BadOptionBeforeHelp",
                       80,
                       25,
                       "--bogus --help > out 2> err",
                       2,
                       {"pick6: unknown option '--bogus'", "Try 'pick6 --help'."},
                       {},
                       {},
                       2},
        NoDialogueCase{"Help", 80, 25, "--help > out 2> err", 0, {}, {"Usage: pick6"}},
        NoDialogueCase{"ShortHelp", 80, 25, "-h > out 2> err", 0, {}, {"Usage: pick6"}},
        NoDialogueCase{"ShortVersion", 80, 25, "-V > out 2> err", 0, {}, {"pick6 "}},
        NoDialogueCase{"Version",
                       80,
                       25,
                       "--version > out 2> err",
                       0,
                       {},
                       {"pick6 ", "\nCopyright (C) 2026 the pick6 authors\nLicense MIT: ", "\nThere is NO WARRANTY"}},
        // A journal that cannot be appended to is refused before anything is drawn.
        NoDialogueCase{"SaveInAMissingDirectory",
                       80,
                       25,
                       "--save missing/picks 2> err",
                       2,
                       {"pick6: cannot append to 'missing/picks': No such file or directory"},
                       {}},
        NoDialogueCase{"SaveToAnEmptyName",
                       80,
                       25,
                       "--save= 2> err",
                       2,
                       {"pick6: cannot append to '': No such file or directory"},
                       {}},
        NoDialogueCase{
            "SaveToADirectory", 80, 25, "--save . 2> err", 2, {"pick6: cannot append to '.': Is a directory"}, {}},
        // Read-only even for root, whom file modes do not stop.
        NoDialogueCase{"SaveWithoutPermission",
                       80,
                       25,
                       "--save /proc/sys/kernel/osrelease 2> err",
                       2,
                       {"pick6: cannot append to '/proc/sys/kernel/osrelease': Permission denied"},
                       {}},
        NoDialogueCase{"SaveToATerminal",
                       80,
                       25,
                       "--save /dev/tty 2> err",
                       2,
                       {"pick6: cannot append to '/dev/tty': it is a terminal"},
                       {}},
        NoDialogueCase{"SaveWithoutAFile",
                       80,
                       25,
                       "--save > out 2> err",
                       2,
                       {"pick6: option '--save' needs an argument", "Try 'pick6 --help'."},
                       {},
                       {},
                       2},
        // Keys must come from the terminal: closed, a file or a directory give
        // none, or keys nobody typed.
        NoDialogueCase{"StandardInputClosed", 80, 25, "<&- 2> err", 2, {"pick6: standard input is not a terminal"}, {}},
        NoDialogueCase{
            "StandardInputAFile", 80, 25, "< /dev/null 2> err", 2, {"pick6: standard input is not a terminal"}, {}},
        NoDialogueCase{
            "StandardInputADirectory", 80, 25, "< . 2> err", 2, {"pick6: standard input is not a terminal"}, {}}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Keys from a pipe are refused up front too: one line, status 2, nothing
// drawn, and none of the piped keys taken.
TEST(StandardInput, APipeIsRefusedUpFront) {
  TmuxSession tmux;
  tmux.StartCommand("printf '49\\rq' | " + TmuxSession::Pick6Command("2> err"));
  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, 2));
  EXPECT_EQ(tmux.ReadFile("err"), "pick6: standard input is not a terminal\n");
  Screen screen = tmux.WaitFor([](const Screen& s) { return CheckUntouched(s, 2).empty(); });
  EXPECT_EQ(CheckUntouched(screen, 2), "") << screen.Dump();
}

// Keys and picture on two terminals (pick6 < /dev/pts/N, or the picture
// sent to another pane): refused up front with one line and status 2, as
// the manual says, rather than raw mode on one terminal while the keys
// typed at the other echo there and wait for Enter. Neither pane is drawn
// on, and the other's settings stay as they were.
TEST(StandardInput, AndStandardOutputOnTwoTerminalsAreRefused) {
  for (const char* redirection : {"<", ">"}) {
    SCOPED_TRACE(redirection);
    TmuxSession other;
    other.StartCommand("exec sleep 600");
    Screen otherBefore = other.WaitUntilStill();
    std::string otherSettings = other.PaneSettings();
    TmuxSession tmux;
    tmux.StartPick6(std::string(redirection) + " " + other.PaneTty() + " 2> err");
    ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, 2));
    EXPECT_EQ(tmux.ReadFile("err"), "pick6: standard input and standard output are different terminals\n");
    Screen screen = tmux.WaitFor([](const Screen& s) { return CheckUntouched(s, 2).empty(); });
    EXPECT_EQ(CheckUntouched(screen, 2), "") << screen.Dump();
    EXPECT_EQ(other.PaneSettings(), otherSettings);
    Screen otherAfter = other.Capture();
    EXPECT_EQ(otherAfter.Dump(), otherBefore.Dump());
  }
}

}  // namespace
}  // namespace e2e
