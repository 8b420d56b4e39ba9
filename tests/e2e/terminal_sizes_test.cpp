// pick6 at the sizes a terminal takes: the dialogue draws in 80 x 25, so at
// any size from there up the picture is shown and keys are answered, and
// only below it does the notice stand in, asking for 80 x 25 whatever the
// size at start. A terminal that reports no size takes LINES and COLUMNS,
// else its entry's lines and cols.
#include <gtest/gtest.h>

#include <string>

#include "e2e_steps.h"
#include "pick6_screens.h"
#include "tmux_session.h"

namespace e2e {
namespace {

// The notice, asking for 80 x 25.
std::string CheckNoticeFor80x25(const Screen& screen) {
  return CheckOnlyAtTopLeft(screen, "pick6 needs 80 x 25; this terminal is " + std::to_string(screen.width) + " x " +
                                        std::to_string(screen.height));
}

// Started large, the picture is 80 x 25 as at any size, the rest blank in
// the terminal's own colours; shrunk to 80 x 25 it is shown whole, and
// keys go on.
TEST(Sizes, StartedLargeThenShrunkTo80x25TheDialogueGoesOn) {
  TmuxSession tmux(120, 40);
  tmux.StartPick6();
  auto picture = [](auto check) { return [check](const Screen& s) { return check(PicturePart(s)).empty(); }; };
  ASSERT_TRUE(CheckUpperPrompt(PicturePart(tmux.WaitFor(picture(CheckUpperPrompt)))).empty());
  tmux.Type("49\rkk");
  auto twoRows = [](const Screen& s) { return CheckPicksWindow(s, 49, 49, 2); };
  Screen large = tmux.WaitFor(picture(twoRows));
  ASSERT_EQ(twoRows(PicturePart(large)), "") << large.Dump();
  EXPECT_EQ(CheckAllCells(PicturePart(large), kWhiteOnBlue), "") << large.Dump();
  EXPECT_EQ(CheckOutsideBlank(large), "") << "one rule outside the picture, as after a growth\n" << large.Dump();
  Player player(tmux);
  tmux.Resize(80, 25);
  player.Answer("k", 3);  // the picture, and a key answered
  tmux.Resize(79, 25);
  player.Until(CheckNoticeFor80x25);
  tmux.Resize(80, 25);
  player.Until([](const Screen& s) { return CheckPicksWindow(s, 49, 49, 3); });  // back before a key
  player.Answer("k", 4);
  player.Quit();
}

// Wider than the grid's 8-bit sizes could hold: every cell is drawn, the
// picture at the top-left and the rest blank in the terminal's own
// colours, and so it stays after the quit.
TEST(Sizes, WiderThan255ColumnsEveryCellIsDrawn) {
  TmuxSession tmux(300, 100);
  tmux.StartPick6();
  auto whole = [](auto check) {
    return [check](const Screen& s) { return check(PicturePart(s)).empty() && CheckOutsideBlank(s).empty(); };
  };
  Screen start = tmux.WaitFor(whole(CheckUpperPrompt));
  ASSERT_EQ(CheckUpperPrompt(PicturePart(start)), "") << start.Dump();
  ASSERT_EQ(CheckOutsideBlank(start), "") << start.Dump();
  tmux.Type("49\rkQ");
  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, 0));
  auto signedOff = [](const Screen& s) { return CheckSignedOff(PicturePart(s)); };
  Screen end = tmux.WaitFor(whole(signedOff));
  EXPECT_EQ(signedOff(end), "") << end.Dump();
  EXPECT_EQ(CheckOutsideBlank(end), "") << end.Dump();
}

// A pty that reports 0 x 0, as serial lines and unsized ptys do.
TEST(Sizes, NoReportedSizeTakesLinesAndColumns) {
  TmuxSession tmux;
  tmux.StartCommand("stty rows 0 cols 0; exec " + TmuxSession::Pick6Command(""), {"LINES=25", "COLUMNS=80"});
  Player player(tmux);
  player.Until(CheckUpperPrompt);
  player.EnterUpper("49\r", 49);
  player.Answer("k", 1);
  player.Quit();
}

TEST(Sizes, NoReportedSizeNorLinesTakesTheEntrysSize) {
  TmuxSession tmux;
  // The entry says 80 x 24: one row short.
  tmux.StartCommand("stty rows 0 cols 0; exec " + TmuxSession::Pick6Command("2> err"), {"TERM=vt100"});
  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, 2));
  EXPECT_EQ(tmux.ReadFile("err"), "pick6: needs a terminal of at least 80 x 25, this one is 80 x 24\n");
}

}  // namespace
}  // namespace e2e
