// A whole session of the real binary on a terminal that speaks no ANSI at
// all: TERM=vt52 (cup as ESC Y and two characters, no colours, no
// autowrap), on a pty of the test's own. Everything pick6 writes is played
// on the model terminal of the vt52 entry, which reads it only by that
// entry's strings: each screen must show the dialogue's texts, and the
// whole session must hold nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model_terminal.h"
#include "pick6_screens.h"
#include "screen_capture.h"
#include "screen_texts.h"

extern char** environ;

namespace e2e {
namespace {

using namespace std::chrono_literals;

// pick6 on the slave side of a pty of 80 x 25, its controlling terminal.
class Pick6OnPty {
 public:
  explicit Pick6OnPty(const std::vector<std::string>& environment) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    winsize size{};
    size.ws_col = kScreenColumns;
    size.ws_row = kScreenRows;
    ioctl(master_, TIOCSWINSZ, &size);
    std::string slave = ptsname(master_);
    std::vector<std::string> entries = environment;
    for (char** entry = environ; *entry; ++entry) {
      std::string text = *entry;
      std::string name = text.substr(0, text.find('='));
      if (name != "TERM" && name != "LANG" && name != "COLUMNS" && name != "LINES" && !name.starts_with("LC_"))
        entries.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char name[] = "pick6";
    char* argv[] = {name, nullptr};
    pid_ = fork();
    if (pid_ == 0) {
      // A session of its own, whose controlling terminal the slave becomes.
      setsid();
      int fd = open(slave.c_str(), O_RDWR);
      if (fd < 0) _exit(126);
      dup2(fd, 0);
      dup2(fd, 1);
      dup2(fd, 2);
      if (fd > 2) close(fd);
      close(master_);
      execve(PICK6_BINARY, argv, envp.data());
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }

  ~Pick6OnPty() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  bool Started() const { return master_ >= 0 && pid_ > 0; }

  void Type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }

  // Reads what there is, waiting up to timeout for the first byte. False
  // once the slave side is closed.
  bool Read(std::chrono::milliseconds timeout) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return true;
    char bytes[4096];
    for (;;) {
      ssize_t got = read(master_, bytes, sizeof bytes);
      if (got > 0) {
        output_.append(bytes, static_cast<size_t>(got));
        continue;
      }
      return got < 0 && errno == EAGAIN;
    }
  }

  // Reads until the slave side closes, then the exit status.
  std::optional<int> Exit() {
    auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end && Read(50ms)) {
    }
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  const std::string& Output() const { return output_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string output_;
};

// What the model shows, as the end-to-end checks read a screen: glyphs
// and the cursor; the vt52 has no colours to show. The dialogue's texts
// are ASCII: any other glyph reads as '?'.
Screen ScreenOf(const ModelTerminal& model) {
  Screen screen;
  screen.width = model.Columns();
  screen.height = model.Rows();
  screen.cells.resize(static_cast<size_t>(screen.height));
  for (int row = 0; row < screen.height; ++row)
    for (int column = 0; column < screen.width; ++column) {
      char32_t glyph = model.Cell(column, row).glyph;
      Cell cell;
      cell.glyph = std::string(1, glyph < 0x80 ? static_cast<char>(glyph) : '?');
      screen.cells[static_cast<size_t>(row)].push_back(cell);
    }
  screen.cursorColumn = model.CursorColumn() + 1;
  screen.cursorRow = model.CursorRow() + 1;
  screen.cursorVisible = model.CursorVisible();
  return screen;
}

// Empty when the screen holds rows (row number to text, from column 1) and
// every other row blank, with the cursor at (column, row) where given;
// else what differs first.
std::string CheckRows(const Screen& screen, const std::vector<std::pair<int, std::string>>& rows, int cursorColumn = 0,
                      int cursorRow = 0) {
  for (int row = 1; row <= screen.height; ++row) {
    std::string expected = BlankRow();
    for (const auto& [number, text] : rows)
      if (number == row) expected = text;
    if (screen.Text(row) != expected)
      return "row " + std::to_string(row) + " is \"" + screen.Text(row) + "\", not \"" + expected + "\"";
  }
  if (cursorRow > 0 && (screen.cursorColumn != cursorColumn || screen.cursorRow != cursorRow))
    return "cursor at (" + std::to_string(screen.cursorColumn) + ", " + std::to_string(screen.cursorRow) + ")";
  return "";
}

// The picks window's text: the title, picks rows of six numbers, the
// prompt with the cursor behind it or, once twenty are kept, the message.
std::string CheckPicks(const Screen& screen, int picks, bool full) {
  std::vector<std::pair<int, std::string>> rows = {{1, RowWith(24, PicksTitle(49))},
                                                   {25, RowWith(7, full ? kFullScreenMessage : kKeepPrompt)}};
  for (int row = 3; row < 3 + picks; ++row) {
    if (std::string problem = CheckPickRow(screen, row, 49); !problem.empty()) return problem;
    rows.emplace_back(row, screen.Text(row));
  }
  return full ? CheckRows(screen, rows) : CheckRows(screen, rows, 75, 25);
}

class Vt52Session : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<ModelEntry> vt52 = ModelEntryFromDatabase("vt52");
    if (!vt52) GTEST_SKIP() << "the database lacks vt52";
    entry_ = *vt52;
  }

  // Reads what pick6 writes, played from the start on a fresh model, until
  // there is more than before bytes and check passes on what the model
  // shows; a failure with that screen if it never does. (A row rejected
  // and drawn again with the very same numbers would send nothing: one
  // chance in some fourteen million.)
  void Until(Pick6OnPty& pick6, size_t before, const std::function<std::string(const Screen&)>& check) {
    if (HasFailure()) return;
    auto end = std::chrono::steady_clock::now() + 10s;
    std::string problem = "nothing more written";
    do {
      pick6.Read(50ms);
      if (pick6.Output().size() <= before) continue;
      ModelTerminal model(entry_, kScreenColumns, kScreenRows, true);
      model.Play(pick6.Output());
      problem = check(ScreenOf(model));
      if (problem.empty()) return;
    } while (std::chrono::steady_clock::now() < end);
    ModelTerminal model(entry_, kScreenColumns, kScreenRows, true);
    model.Play(pick6.Output());
    ADD_FAILURE() << problem << "\n" << ScreenOf(model).Dump();
  }

  // Types keys, then waits for the picks window with picks rows.
  void Answer(Pick6OnPty& pick6, const std::string& keys, int picks, bool full = false) {
    Type(pick6, keys, [&](const Screen& s) { return CheckPicks(s, picks, full); });
  }

  // Types keys, then waits for what they bring.
  void Type(Pick6OnPty& pick6, const std::string& keys, const std::function<std::string(const Screen&)>& check) {
    size_t before = pick6.Output().size();
    pick6.Type(keys);
    Until(pick6, before, check);
  }

  ModelEntry entry_;
};

TEST_F(Vt52Session, AFullScreenOfPicksAndTheQuitInTheEntrysOwnTerms) {
  Pick6OnPty pick6({"TERM=vt52", "LANG=C.UTF-8", "TZ=UTC0"});
  ASSERT_TRUE(pick6.Started());
  Until(pick6, 0, [](const Screen& s) {
    return CheckRows(
        s, {{2, RowWith(23, kProgramTitle)}, {5, RowWith(29, kVersionLine)}, {7, RowWith(20, kUpperPrompt)}}, 59, 7);
  });
  Type(pick6, "4",
       [](const Screen& s) { return s.Text(7, 59, 2) == "4 " && s.cursorColumn == 60 ? "" : "no echo of 4"; });
  Type(pick6, "9",
       [](const Screen& s) { return s.Text(7, 59, 2) == "49" && s.cursorColumn == 61 ? "" : "no echo of 9"; });
  Type(pick6, "\r", [](const Screen& s) {
    return CheckRows(s, {{2, RowWith(23, kProgramTitle)},
                         {5, RowWith(29, kVersionLine)},
                         {7, RowWith(14, kRangeIntro)},
                         {8, RowWith(8, RangeLine(49))}});
  });
  Answer(pick6, " ", 1);
  for (int picks = 2; picks <= 9; ++picks) Answer(pick6, "k", picks);
  Answer(pick6, "n", 9);  // rejected: drawn again in its place
  for (int picks = 10; picks <= 20; ++picks) Answer(pick6, "k", picks);
  Answer(pick6, "k", 20, true);  // the twentieth kept: the full-screen message
  Answer(pick6, " ", 1);         // the next screen
  Type(pick6, "Q", [](const Screen& s) { return CheckRows(s, {{2, RowWith(6, kSignOff)}}); });
  EXPECT_EQ(pick6.Exit(), 0);

  ModelTerminal model(entry_, kScreenColumns, kScreenRows, true);
  model.Play(pick6.Output());
  EXPECT_EQ(model.FaultText(), "") << "everything is the vt52 entry's own";
  EXPECT_EQ(pick6.Output().find("\x1b["), std::string::npos) << "no ANSI sequence at all";
}

}  // namespace
}  // namespace e2e
