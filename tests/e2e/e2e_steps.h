// Steps of a run of pick6 in tmux as a person plays it, shared by the
// end-to-end tests: each types and then waits for the screen that must
// follow, failing with that screen if it never comes.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "pick6_screens.h"
#include "tmux_session.h"

namespace e2e {

// `text` `times` times over.
inline std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// Drives one session whose upper number is `upper`, shown in the picks
// window's title as `rangeLimit`.
class Player {
 public:
  Player(TmuxSession& tmux, int rangeLimit, int upper)
      : tmux_(tmux), rangeLimit_(rangeLimit), upper_(upper) {}

  // Waits until `check` passes on the pane and returns that screen; on the
  // timeout, a failure showing the last screen, which it returns. After an
  // earlier failure the later screens cannot come: it returns a capture at
  // once.
  Screen Until(const std::function<std::string(const Screen&)>& check) {
    if (::testing::Test::HasFailure()) return tmux_.Capture();
    Screen screen = tmux_.WaitFor([&](const Screen& s) { return check(s).empty(); });
    EXPECT_EQ(check(screen), "") << screen.Dump();
    return screen;
  }

  // Quits with `key` at a prompt: exit status 0, the terminal's settings as
  // before the run, the signed-off screen with `shellText` below it.
  void Quit(const std::string& key = "Q", const std::string& shellText = "[exit 0]") {
    tmux_.Type(key);
    std::optional<int> status = tmux_.WaitForExit();
    ASSERT_TRUE(status) << tmux_.Capture().Dump();
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(tmux_.ReadFile("after"), tmux_.ReadFile("before"));
    Until([&](const Screen& s) { return CheckSignedOff(s, shellText); });
  }

  // Types `keys` and waits for a picks window of `rows` rows, with the
  // full-screen message if `full`.
  Screen Answer(const std::string& keys, int rows, bool full = false) {
    tmux_.Type(keys);
    return Until([&](const Screen& s) {
      return CheckPicksWindow(s, rangeLimit_, upper_, rows, full);
    });
  }

 private:
  TmuxSession& tmux_;
  int rangeLimit_;
  int upper_;
};

}  // namespace e2e
