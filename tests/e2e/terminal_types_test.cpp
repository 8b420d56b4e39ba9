// pick6 on terminals of other kinds than the harness's own pane: one that
// erases in the background colour, GNU screen as a second terminal of its
// own, a type the terminfo database does not hold, and a user who asks for
// no colour. Each draws the screens cell for cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "e2e_steps.h"
#include "pick6_screens.h"
#include "subprocess.h"
#include "tmux_session.h"

namespace e2e {
namespace {

// A session from the start screen to the first row of the second screen,
// each screen checked cell by cell in white on blue: the range entry,
// twenty kept rows with one rejected, the full-screen message, its key.
void PlayToTheSecondScreen(Player& player) {
  player.Until(CheckUpperPrompt);
  player.EnterUpper("49\r", 49);
  player.Answer("k", 1);
  player.Answer(Repeat("k", 8), 9);
  player.Answer("n", 9);  // rejected: drawn again in its place
  player.Answer(Repeat("k", 12), 20, true);
  player.Answer("k", 1);
}

// The running program's environment entry `name`=..., or "" without one.
std::string EnvironmentEntry(const TmuxSession& tmux, const std::string& name) {
  std::optional<int> pid = tmux.ProgramPid();
  if (!pid) return "";
  std::string environment = Slurp("/proc/" + std::to_string(*pid) + "/environ");
  for (size_t at = 0; at < environment.size();) {
    size_t end = std::min(environment.find('\0', at), environment.size());
    std::string entry = environment.substr(at, end - at);
    if (entry.starts_with(name + "=")) return entry;
    at = end + 1;
  }
  return "";
}

// With TERM=xterm-256color, which has bce, pick6 erases its blanks in blue.
// tmux 3.3's capture-pane -e reports such cells in the default colours, so
// the screen is read from a second tmux client attached to the pane, in a
// pane whose terminal (tmux-256color) has no bce: tmux writes every cell
// out to that client, in the colours it keeps for it.
TEST(ErasingTerminal, ASessionShowsEveryCellInItsColours) {
  TmuxSession pane;
  pane.StartPick6("", {"TERM=xterm-256color"});
  TmuxSession viewer;
  viewer.StartCommand(pane.AttachCommand());
  Player player(viewer);  // keys typed at the client reach the pane
  PlayToTheSecondScreen(player);
  viewer.Type("Q");
  ASSERT_NO_FATAL_FAILURE(ExpectExit(pane, 0));
  player.Until([](const Screen& s) { return CheckSignedOff(s); });
}

// TERM=linux, the console's own type: eight colours, so bright white is
// bold white; it erases in the background colour, so the screen is read
// through a second client, as for the erasing terminal above. Every cell is
// in its colours, and nothing reaches the pane but what the linux entry
// defines (tmux reads it all).
TEST(EightColours, LinuxShowsEverySessionCellInColour) {
  TmuxSession pane;
  pane.StartPick6("", {"TERM=linux"});
  TmuxSession viewer;
  viewer.ReadBoldAsBright();
  viewer.StartCommand(pane.AttachCommand());
  Player player(viewer);
  PlayToTheSecondScreen(player);
  viewer.Type("Q");
  ASSERT_NO_FATAL_FAILURE(ExpectExit(pane, 0));
  player.Until([](const Screen& s) { return CheckSignedOff(s); });
}

// GNU screen, without bce by default, inside the tmux pane: pick6 runs in
// a window of screen's (TERM=screen, eight colours, so bright white is bold
// white), and the pane shows what screen drew.
TEST(GnuScreen, ASessionShowsEveryCellInItsColours) {
  TmuxSession tmux;
  tmux.ReadBoldAsBright();
  // Messages and a bell flash would take the bottom row; screen ends with
  // the pane rather than living on detached; its sockets go to a directory
  // of the test's own.
  WriteText(tmux.Dir() + "/screenrc", "startup_message off\nvbell off\nmsgwait 0\nautodetach off\n");
  std::filesystem::create_directory(tmux.Dir() + "/screens");
  std::filesystem::permissions(tmux.Dir() + "/screens", std::filesystem::perms::owner_all);
  tmux.StartPick6Inside("env SCREENDIR=" + ShellQuote(tmux.Dir() + "/screens") + " screen -c " +
                        ShellQuote(tmux.Dir() + "/screenrc"));
  Player player(tmux);
  player.Until(CheckUpperPrompt);
  EXPECT_EQ(EnvironmentEntry(tmux, "TERM"), "TERM=screen") << "not in a window of screen's";
  PlayToTheSecondScreen(player);
  player.Quit();
}

// The check on a screen drawn without colours: every cell in the
// terminal's own colours, and then what check finds with those standing
// for the picture's, white on blue before the quit and white on black after.
std::function<std::string(const Screen&)> InOwnColours(std::function<std::string(const Screen&)> check,
                                                       uint8_t standsFor = kWhiteOnBlue) {
  return [check, standsFor](const Screen& screen) -> std::string {
    Screen shown = screen;
    for (auto& row : shown.cells)
      for (Cell& cell : row) {
        if (cell.fg != kDefaultColour || cell.bg != kDefaultColour || cell.bold || cell.blink || cell.reverse)
          return "a cell in colour";
        cell.fg = AnsiColour(standsFor & 0x0F);
        cell.bg = AnsiColour(standsFor >> 4 & 0x07);
      }
    return check(shown);
  };
}

// NO_COLOR: the session in the terminal's own colours, its texts, its rows
// and its cursor as ever.
TEST(NoColour, ASessionInTheTerminalsOwnColours) {
  TmuxSession tmux;
  tmux.StartPick6("", {"NO_COLOR=1"});
  Player player(tmux);
  player.Until(InOwnColours(CheckUpperPrompt));
  tmux.Type("49\r");
  player.Until(InOwnColours([](const Screen& s) { return CheckRangeShown(s, 49); }));
  tmux.Type("kk");
  player.Until(InOwnColours([](const Screen& s) { return CheckPicksWindow(s, 49, 49, 2); }));
  tmux.Type("Q");
  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, 0));
  // The shell's line is in the default colours as every cell is: that all
  // are is checked before them standing for the picture's.
  player.Until(InOwnColours([](const Screen& s) { return CheckSignedOff(s, "[exit 0]", false); }, kWhiteOnBlack));
}

// A type the database does not hold: the built-in dialect, blanks written.
TEST(UnknownTerminalType, RunsInTheBuiltInDialect) {
  TmuxSession tmux;
  Player player(tmux);
  player.Start({"TERM=pick6-unknown-terminal"});
  player.EnterUpper("49\r", 49);
  player.Answer("k", 1);
  player.Quit();
}

}  // namespace
}  // namespace e2e
