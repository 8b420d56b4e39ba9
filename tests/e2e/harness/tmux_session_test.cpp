// The harness itself, against plain shell commands: if tmux reported colours
// or cells differently from what the parser expects, every other end-to-end
// test would be judging the wrong screen. The parser on its own is tested
// in screen_capture_test.cpp beside this file.
#include "tmux_session.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

TEST(Harness, SeesExplicitSpacesInTheirBackgroundAndTheCursor) {
  TmuxSession tmux;
  // Every cell of row 1 written as a blue space, then the cursor to (5, 3).
  tmux.StartCommand("printf '\\033[97;44m%80s\\033[3;5H' ''; sleep 60");
  Screen screen = tmux.WaitFor([](const Screen& s) { return s.cursorRow == 3; });
  for (int column = 1; column <= 80; ++column)
    ASSERT_TRUE(screen.At(column, 1).HasAttribute(0x1F)) << "column " << column;
  EXPECT_EQ(screen.cursorColumn, 5);
  EXPECT_TRUE(screen.cursorVisible);
}

TEST(Harness, RecordsStatusTerminalSettingsAndBytesSent) {
  TmuxSession tmux;
  tmux.StartCommand("stty raw -echo; echo ready; head -c 4 | od -An -tx1 > got; stty sane; exit 3");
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
