// Steps of a run of pick6 in tmux as a person plays it, shared by the
// end-to-end tests: each types and then waits for the screen that must
// follow, failing with that screen if it never comes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "pick6_screens.h"
#include "tmux_session.h"

namespace e2e {

// `text` `times` times over.
inline std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// Waits for the wrapped command to end, a fatal failure if it never does;
// then expects exit status `status` and the terminal's settings as they
// were before the run.
inline void ExpectExit(const TmuxSession& tmux, int status) {
  std::optional<int> exitStatus = tmux.WaitForExit();
  ASSERT_TRUE(exitStatus) << tmux.Capture().Dump();
  EXPECT_EQ(*exitStatus, status);
  EXPECT_EQ(tmux.ReadFile("after"), tmux.ReadFile("before"));
}

// A key that arrives in two reads, 0 and the PC scan code, each answering
// whatever waits next: `rowsBefore` kept rows are shown when `key` is typed
// (0: at the range line's wait; -1: at the prompt for the upper number,
// after a "9").
struct TwoReadKey {
  const char* name;
  int rowsBefore;
  const char* key;
  int rowsAfter;  // 0: the second read was a Q and quit
  bool fullAfter;
  // Test names and messages show the case by its name.
  friend std::ostream& operator<<(std::ostream& out, const TwoReadKey& c) { return out << c.name; }
};

// Extended keys, each a 0 and a scan code in two reads, acted on alike by
// the terminal and the Windows console.
inline const TwoReadKey kExtendedKeys[] = {
    // 0 opens the window; the scan code 0x3B keeps its first row.
    TwoReadKey{"F1AtTheRangeWait", 0, "\x1bOP", 2, false},
    // 0 keeps a row, scan code 0x48 keeps the next.
    TwoReadKey{"UpAtThePrompt", 1, "\x1b[A", 3, false},
    // Page Down's scan code 0x51 is Q's code: one row kept, then quit.
    TwoReadKey{"PageDownQuits", 1, "\x1b[6~", 0, false},
    // 0 keeps the twentieth row; scan code 0x53 ends the full-screen wait.
    TwoReadKey{"DeleteOnTheTwentiethRow", 20, "\x1b[3~", 1, false},
};

// Drives one session whose upper number is `upper`, shown in the picks
// window's title as `rangeLimit`.
class Player {
 public:
  explicit Player(TmuxSession& tmux, int rangeLimit = 49, int upper = 49)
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

  // Starts pick6 with `environment` (NAME=value entries) and waits for the
  // start screen's prompt for the upper number.
  Screen Start(const std::vector<std::string>& environment = {}) {
    tmux_.StartPick6("", environment);
    return Until(CheckUpperPrompt);
  }

  // Types `keys` at the prompt and waits for the range entry's lines with
  // `rangeLimit`; `echoBeforeColumn14` as CheckRangeShown takes it.
  Screen EnterUpper(const std::string& keys, int rangeLimit, const std::string& echoBeforeColumn14 = "") {
    tmux_.Type(keys);
    return Until([&](const Screen& s) { return CheckRangeShown(s, rangeLimit, echoBeforeColumn14); });
  }

  // Start, then the upper number and Enter: the range line waits for the
  // key that opens the picks window.
  Screen StartAtRangeLine(const std::vector<std::string>& environment = {}) {
    Start(environment);
    return EnterUpper(std::to_string(upper_) + "\r", rangeLimit_);
  }

  // Types `keys` and waits for a picks window of `rows` rows, with the
  // full-screen message if `full`.
  Screen Answer(const std::string& keys, int rows, bool full = false) {
    tmux_.Type(keys);
    return Until([&](const Screen& s) { return CheckPicksWindow(s, rangeLimit_, upper_, rows, full); });
  }

  // Quits with `key` at a prompt: exit status 0, the terminal's settings as
  // before the run, the signed-off screen with `shellText` below it.
  void Quit(const std::string& key = "Q", const std::string& shellText = "[exit 0]") {
    tmux_.Type(key);
    ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux_, 0));
    Until([&](const Screen& s) { return CheckSignedOff(s, shellText, shellInDefaultColours_, signOffRow_); });
  }

  // A TwoReadKey case from the wait for its first read: the rows kept
  // before, then the key's two reads answering the next two waits.
  void PlayTwoReads(const TwoReadKey& c) {
    if (c.rowsBefore > 0) Answer(Repeat("k", c.rowsBefore), c.rowsBefore);
    if (c.rowsAfter == 0) {
      Quit(c.key);
      return;
    }
    Answer(c.key, c.rowsAfter, c.fullAfter);
    Quit();
  }

  // The colours the shell's line after the quit is in are not the
  // program's to judge: a Windows console's host resets the terminal's
  // colours as it ends, after the program, and under Wine that may come
  // after the shell has written.
  void LeaveTheShellsColours() { shellInDefaultColours_ = false; }

  // The row the sign-off is left on after the quit: 2 where the picture
  // stays on the terminal; where the program drew in a screen of its own
  // and the user's comes back, the row below the user's last line.
  void SignOffOnRow(int row) { signOffRow_ = row; }

 private:
  TmuxSession& tmux_;
  int rangeLimit_;
  int upper_;
  bool shellInDefaultColours_ = true;
  int signOffRow_ = 2;
};

}  // namespace e2e
