// The harness itself, against plain shell commands: if tmux reported colours
// or cells differently from what the parser expects, every other end-to-end
// test would be judging the wrong screen.
#include <gtest/gtest.h>

#include "tmux_session.h"

namespace e2e {
namespace {

TEST(Harness, ParsesColoursCarriedAcrossLinesAndUnwrittenCells) {
  // Row 1: "ab" and two spaces in white on blue; row 2 the same colours
  // without a new SGR (tmux does not repeat it); row 3 a 256-colour pair and
  // a blinking cell; the rest of each row never written.
  const char* capture =
      "\033[97m\033[44mab  \n  cd\n\033[38;5;200m\033[48;5;17mx\033[5;31;49my\n";
  Screen screen = ParseCapture(capture, 6, 4);
  EXPECT_EQ(screen.Text(1), "ab    ");
  EXPECT_TRUE(screen.At(4, 1).HasAttribute(0x1F));
  EXPECT_TRUE(screen.At(4, 2).HasAttribute(0x1F));
  EXPECT_EQ(screen.At(5, 1).bg, kDefaultColour);
  EXPECT_EQ(screen.At(1, 3).fg, 200);
  EXPECT_EQ(screen.At(1, 3).bg, 17);
  EXPECT_TRUE(screen.At(2, 3).blink);
  EXPECT_EQ(screen.At(2, 3).fg, 1);
  EXPECT_EQ(screen.At(2, 3).bg, kDefaultColour);
  EXPECT_TRUE(screen.RowIsBlank(4));
}

TEST(Harness, SeesExplicitSpacesInTheirBackgroundAndTheCursor) {
  TmuxSession tmux;
  // Every cell of row 1 written as a blue space, then the cursor to (5, 3).
  tmux.StartCommand(
      "printf '\\033[97;44m%80s\\033[3;5H' ''; sleep 60");
  Screen screen = tmux.WaitFor([](const Screen& s) { return s.cursorRow == 3; });
  for (int column = 1; column <= 80; ++column)
    ASSERT_TRUE(screen.At(column, 1).HasAttribute(0x1F)) << "column " << column;
  EXPECT_EQ(screen.cursorColumn, 5);
  EXPECT_TRUE(screen.cursorVisible);
}

TEST(Harness, RecordsStatusTerminalSettingsAndBytesSent) {
  TmuxSession tmux;
  tmux.StartCommand(
      "stty raw -echo; echo ready; head -c 4 | od -An -tx1 > got; stty sane; exit 3");
  tmux.WaitFor([](const Screen& s) { return s.Text(1, 1, 5) == "ready"; });
  tmux.SendBytes({0xFF, 0x00, 0x1B, 0x03});
  std::optional<int> status = tmux.WaitForExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 3);
  EXPECT_EQ(tmux.ReadFile("got"), " ff 00 1b 03\n");
  EXPECT_FALSE(tmux.ReadFile("before").empty());
}

}  // namespace
}  // namespace e2e
