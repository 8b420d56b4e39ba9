// pick6 against time and job control: a lone Escape is a key after a short
// pause; a stop from outside and a continue leave the terminal raw again;
// a --save FIFO whose reader leaves costs rows, which are reported, not the
// run; each signal that ends the run ends it at once even while nobody
// reads the terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "e2e_steps.h"
#include "pick6_screens.h"
#include "tmux_session.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// A process's state letter from /proc ('T' when stopped), or 0.
char ProcessState(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : 0;
}

// Bytes the process has written so far, from /proc; -1 once it is gone.
long long BytesWritten(int pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string name; io >> name;) {
    long long value = 0;
    io >> value;
    if (name == "wchar:") return value;
  }
  return -1;
}

TEST(TimeAndJobControl, ALoneEscapeKeepsARowWithinASecond) {
  TmuxSession tmux;
  Player player(tmux);
  player.StartAtRangeLine();
  player.Answer("x", 1);
  tmux.SendKey("Escape");
  Screen screen = tmux.WaitFor([](const Screen& s) { return CheckPicksWindow(s, 49, 49, 2).empty(); }, 1s);
  EXPECT_EQ(CheckPicksWindow(screen, 49, 49, 2), "") << "no row within a second\n" << screen.Dump();
  player.Quit();
}

// Stopped by SIGSTOP from outside, which pick6 cannot see, and continued
// after the terminal's settings went back to a shell's: the picture comes
// back, one key gives one row at once, and the terminal is raw again.
TEST(TimeAndJobControl, AStopFromOutsideThenContinueLeavesTheTerminalRaw) {
  TmuxSession tmux;
  Player player(tmux);
  player.StartAtRangeLine();
  Screen shown = player.Answer("x", 1);
  std::optional<int> pid = tmux.ProgramPid();
  ASSERT_TRUE(pid);
  tmux.Signal(SIGSTOP);
  for (auto end = Clock::now() + 5s; ProcessState(*pid) != 'T' && Clock::now() < end;)
    std::this_thread::sleep_for(10ms);
  ASSERT_EQ(ProcessState(*pid), 'T');
  tmux.SetPaneSettings(tmux.ReadFile("before"));
  tmux.Signal(SIGCONT);
  Screen screen = tmux.WaitFor([&](const Screen& s) { return s == shown; }, 2s);
  EXPECT_EQ(screen, shown) << screen.Dump();
  tmux.Type("k");
  screen = tmux.WaitFor([](const Screen& s) { return CheckPicksWindow(s, 49, 49, 2).empty(); }, 2s);
  EXPECT_EQ(CheckPicksWindow(screen, 49, 49, 2), "") << "the key held, not answered\n" << screen.Dump();
  EXPECT_NE(tmux.PaneSettings(), tmux.ReadFile("before")) << "not raw again";
  player.Quit();
}

// A FIFO whose reader leaves mid-session: the rows kept after it cost the
// session nothing but their saving, and the quit says so, with status 3.
TEST(TimeAndJobControl, ASaveFifoWhoseReaderLeavesCostsRowsNotTheRun) {
  TmuxSession tmux;
  std::string fifo = tmux.Dir() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  Player player(tmux);
  tmux.StartPick6("--save fifo");
  player.Until(CheckUpperPrompt);
  player.EnterUpper("49\r", 49);
  player.Answer("x", 1);
  player.Answer("k", 2);
  std::string saved;
  for (auto end = Clock::now() + 5s; saved.find('\n') == std::string::npos && Clock::now() < end;) {
    char bytes[256];
    ssize_t got = read(reader, bytes, sizeof bytes);
    if (got > 0) saved.append(bytes, static_cast<size_t>(got));
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_NE(saved.find("\t1-49\t"), std::string::npos) << "the row kept while the reader was there: " << saved;
  close(reader);
  player.Answer("kk", 4);
  tmux.Type("q");
  ASSERT_NO_FATAL_FAILURE(ExpectExit(tmux, 3));
  const std::string kLost = "pick6: 2 kept rows were not saved to 'fifo': Broken pipe";
  Screen screen = tmux.WaitFor([&](const Screen& s) { return s.Find(kLost).has_value(); });
  EXPECT_TRUE(screen.Find(kLost)) << screen.Dump();
}

// pick6 on a pty of its own whose other side the test never reads, as a
// frozen terminal or a stalled link would leave it.
class Unread {
 public:
  Unread() {
    winsize size = {kScreenRows, kScreenColumns, 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    tcgetattr(slave_, &before_);
    std::string command = "exec " + TmuxSession::Pick6Command();
    pid_ = fork();
    if (pid_ == 0) {
      // SIGQUIT's core, which the test has no use for, not written.
      rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      close(master_);
      setenv("TERM", "xterm", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Unread() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  int Pid() const { return pid_; }

  // Keys typed, as many as the terminal takes now.
  void Type(const std::string& keys) {
    ssize_t taken = write(master_, keys.data(), keys.size());
    (void)taken;
  }

  // Plays pick6 (the upper number, then keeps, fast) until its terminal
  // takes no more: the bytes it has written stop growing while keys wait.
  bool Fill() {
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    Type("49\r");
    const std::string keys(256, 'k');
    long long written = -1;
    for (int still = 0, round = 0; round < 1000; ++round) {
      Type(keys);
      std::this_thread::sleep_for(10ms);
      long long now = BytesWritten(pid_);
      still = now == written && now > 0 ? still + 1 : 0;
      written = now;
      if (still == 5) return true;
    }
    return false;
  }

  // The wait status once pick6 has ended, within timeout.
  std::optional<int> WaitForEnd(std::chrono::milliseconds timeout) {
    for (auto end = Clock::now() + timeout; Clock::now() < end; std::this_thread::sleep_for(5ms)) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return status;
      }
    }
    return std::nullopt;
  }

  bool SettingsAsBefore() const {
    termios after;
    tcgetattr(slave_, &after);
    return after.c_iflag == before_.c_iflag && after.c_oflag == before_.c_oflag && after.c_lflag == before_.c_lflag;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  termios before_ = {};
};

// Each signal that ends the run ends it at once while the terminal takes
// no more of the picture: pick6 waits to write, not to read, and the wait
// still ends by the signal, the terminal given back as it was.
class EndingSignalWhileNobodyReads : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignalWhileNobodyReads, EndsTheRunAtOnce) {
  Unread run;
  ASSERT_GT(run.Pid(), 0);
  ASSERT_TRUE(run.Fill()) << "the terminal kept taking the repaints";
  ASSERT_EQ(kill(run.Pid(), GetParam()), 0);
  // At once: well within this, which only a loaded machine comes near.
  std::optional<int> status = run.WaitForEnd(5s);
  ASSERT_TRUE(status) << "still running 5 s after " << strsignal(GetParam());
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam()) << "wait status " << *status;
  EXPECT_TRUE(run.SettingsAsBefore()) << "the terminal left raw";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalWhileNobodyReads, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT),
                         [](const auto& instance) { return std::string(sigabbrev_np(instance.param)); });

}  // namespace
}  // namespace e2e
