// Every way out of a running pick6 leaves the terminal as it found it: the
// same stty settings, colours reset for the shell's next output, the cursor
// visible; and the exit status tells which way it was. A signal ends the
// run by that signal, so that the shell (which reports it on a line of its
// own) and a calling loop see it.
#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>

#include "e2e_steps.h"
#include "pick6_screens.h"
#include "tmux_session.h"

namespace e2e {
namespace {

struct WayOut {
  const char* name;
  int signalNumber;  // sent with kill, or 0
  const char* keys;  // typed literally, or empty
  int status;
  // Test names and messages show the case by its name.
  friend std::ostream& operator<<(std::ostream& out, const WayOut& c) { return out << c.name; }
};

class LeavingTheProgram : public ::testing::TestWithParam<WayOut> {};

TEST_P(LeavingTheProgram, RestoresTheTerminal) {
  const WayOut& way = GetParam();
  TmuxSession tmux;
  tmux.StartPick6();
  Screen screen = tmux.WaitFor([](const Screen& s) { return CheckUpperPrompt(s).empty(); });
  ASSERT_EQ(CheckUpperPrompt(screen), "") << screen.Dump();
  // Raw mode is on while the program runs, or restoring it proves nothing.
  EXPECT_NE(tmux.PaneSettings(), tmux.ReadFile("before"));

  if (way.signalNumber) tmux.Signal(way.signalNumber);
  if (*way.keys) tmux.Type(way.keys);

  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, way.status));

  std::string marker = "[exit " + std::to_string(way.status) + "]";
  screen = tmux.WaitFor([&](const Screen& s) { return s.Find(marker).has_value(); });
  ASSERT_TRUE(screen.Find(marker)) << screen.Dump();
  auto [column, row] = *screen.Find(marker);
  EXPECT_EQ(screen.At(column, row).fg, kDefaultColour) << "colours not reset";
  EXPECT_EQ(screen.At(column, row).bg, kDefaultColour) << "colours not reset";
  EXPECT_EQ(column, 1) << "the shell's next line does not start a line\n" << screen.Dump();
  // Only the quit key leaves the picture with a line of its own for the
  // shell; every other way out puts that line below the picture.
  if (way.status != 0) {
    EXPECT_EQ(row, 25) << screen.Dump();
  }
  EXPECT_TRUE(screen.cursorVisible);
  // The screen stays as drawn, scrolled by the shell's lines: the start
  // screen, or the sign-off.
  EXPECT_TRUE(screen.Find(way.status == 0 ? kProgramTitle : kUpperPrompt)) << screen.Dump();
}

// Ctrl-C and Q in one write at the prompt: the signal goes first, and the
// Q of that read is not acted on.
TEST(Interrupted, ASignalWithKeysInOneWriteGoesFirst) {
  TmuxSession tmux;
  Player player(tmux);
  player.StartAtRangeLine();
  Screen shown = player.Answer("k", 1);
  tmux.SendBytes({0x03, 'q'});
  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, 128 + SIGINT));
  Screen screen = tmux.WaitFor([](const Screen& s) { return s.Find("[exit 130]").has_value(); });
  EXPECT_FALSE(screen.Find(std::string(kSignOff))) << "Q was acted on\n" << screen.Dump();
}

// Ctrl-C in a shell loop stops the loop, not only the one run: the shell
// sees pick6 die by the signal. Bash goes on after a child that merely
// exits with 130.
TEST(Interrupted, ACallingLoopStops) {
  TmuxSession tmux;
  tmux.StartCommand("exec bash -c \"for i in 1 2 3; do " + TmuxSession::Pick6Command("") +
                    "; echo \\$i >> runs; done\"");
  Screen screen = tmux.WaitFor([](const Screen& s) { return CheckUpperPrompt(s).empty(); });
  ASSERT_EQ(CheckUpperPrompt(screen), "") << screen.Dump();
  tmux.Type("\x03");
  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, 128 + SIGINT));
  EXPECT_FALSE(tmux.FileExists("runs")) << "the loop went on";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingTheProgram,
    ::testing::Values(WayOut{"Sigterm", SIGTERM, "", 128 + SIGTERM}, WayOut{"Sigint", SIGINT, "", 128 + SIGINT},
                      WayOut{"Sighup", SIGHUP, "", 128 + SIGHUP}, WayOut{"Sigquit", SIGQUIT, "", 128 + SIGQUIT},
                      WayOut{"CtrlC", 0, "\x03", 128 + SIGINT}, WayOut{"CtrlBackslash", 0, "\x1c", 128 + SIGQUIT},
                      WayOut{"QuitKey", 0, "49\rxq", 0}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace e2e
