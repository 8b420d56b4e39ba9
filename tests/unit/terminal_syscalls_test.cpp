// The system-call seam: writes survive EINTR and partial writes, wait for
// a terminal that takes no more beside the self-pipe and give up when asked;
// every call is made again after EINTR.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "scoped_seam.h"
#include "syscalls.h"

namespace {

// Scripted results for the fake write, taken in turn: a positive value is
// the most bytes it takes, 0 takes none, a negative one fails with -errno.
std::vector<int> writeScript;
size_t writeStep;
std::string written;
int pollCalls;

ssize_t FakeWrite(int, const void* data, size_t size) {
  int step = writeStep < writeScript.size() ? writeScript[writeStep++] : 1 << 20;
  if (step < 0) {
    errno = -step;
    return -1;
  }
  size_t taken = std::min(size, static_cast<size_t>(step));
  written.append(static_cast<const char*>(data), taken);
  return static_cast<ssize_t>(taken);
}

// The fake poll: the terminal has room again, and the wake descriptor is
// readable when wakeReadable says so.
bool wakeReadable;
int FakePoll(pollfd* fds, nfds_t count, int) {
  ++pollCalls;
  fds[0].revents = POLLOUT;
  if (count > 1) fds[1].revents = wakeReadable ? POLLIN : 0;
  return 1;
}

int giveUpCalls;
bool giveUpAnswer;
bool FakeGiveUp() {
  ++giveUpCalls;
  return giveUpAnswer;
}

void ResetFakes() {
  writeScript.clear();
  writeStep = 0;
  written.clear();
  pollCalls = 0;
  wakeReadable = false;
  giveUpCalls = 0;
  giveUpAnswer = false;
}

SysCalls WithFakes() {
  SysCalls calls = SysRealCalls();
  calls.write = FakeWrite;
  calls.poll = FakePoll;
  return calls;
}

bool SameCalls(const SysCalls& a, const SysCalls& b) {
  return a.read == b.read && a.write == b.write && a.poll == b.poll && a.tcgetattr == b.tcgetattr &&
         a.tcsetattr == b.tcsetattr && a.tcflush == b.tcflush && a.isatty == b.isatty && a.ioctl == b.ioctl &&
         a.open == b.open && a.close == b.close && a.fileFlags == b.fileFlags && a.ttyname_r == b.ttyname_r &&
         a.fstat == b.fstat;
}

class TerminalSyscalls : public ::testing::Test {
 protected:
  void SetUp() override { ResetFakes(); }
  ScopedSeam<SysCalls, const SysCalls&> seam{SysSetCalls, WithFakes()};
};

// Whatever runs after these cases in the same process must meet the real
// calls again.
class RealCallsAtTheEnd : public ::testing::Environment {
  void TearDown() override {
    SysCalls inPlace = SysSetCalls(SysCalls{});
    SysSetCalls(inPlace);
    EXPECT_TRUE(SameCalls(inPlace, SysRealCalls()));
    EXPECT_TRUE(inPlace.read == ::read && inPlace.write == ::write && inPlace.tcsetattr == ::tcsetattr);
  }
};
const auto* const realCallsCheck = ::testing::AddGlobalTestEnvironment(new RealCallsAtTheEnd);

const SysWake kWake = {-1, FakeGiveUp};

TEST_F(TerminalSyscalls, WriteAllCarriesOnUntilEverythingIsWritten) {
  const std::string text = "\x1b[H\x1b[0;97;44mhello, terminal";
  struct Case {
    const char* name;
    std::vector<int> script;
    bool wakeReadable;  // a signal came while the write waited, which is no reason to give up
    int polls;
  } cases[] = {
      {"one write", {}, false, 0},
      {"interrupted first", {-EINTR, -EINTR}, false, 0},
      {"a byte at a time", std::vector<int>(text.size(), 1), false, 0},
      {"short, interrupted, short", {3, -EINTR, 5, -EINTR, 2}, false, 0},
      {"takes no more, then drains", {4, -EAGAIN, 4}, false, 1},
      {"takes no more twice, a signal meanwhile", {4, -EAGAIN, -EAGAIN, 4}, true, 2},
  };
  for (const Case& c : cases) {
    ResetFakes();
    writeScript = c.script;
    wakeReadable = c.wakeReadable;
    EXPECT_EQ(SysWriteAll(1, text.data(), text.size(), &kWake), 0) << c.name;
    EXPECT_EQ(written, text) << c.name;
    EXPECT_EQ(pollCalls, c.polls) << c.name;
    EXPECT_EQ(giveUpCalls, c.wakeReadable ? c.polls : 0) << c.name << ": asked only when the wake fd is readable";
  }
}

// A terminal that takes no more: the write gives up, the rest unwritten,
// when the wake says so, and at once without a wake.
TEST_F(TerminalSyscalls, WriteAllGivesUpOnATerminalThatTakesNoMore) {
  writeScript = {3, -EAGAIN};
  wakeReadable = true;
  giveUpAnswer = true;
  EXPECT_EQ(SysWriteAll(1, "abcdef", 6, &kWake), kSysWriteCut);
  EXPECT_EQ(written, "abc");
  EXPECT_EQ(giveUpCalls, 1);

  ResetFakes();
  writeScript = {3, -EAGAIN};
  EXPECT_EQ(SysWriteAll(1, "abcdef", 6, nullptr), kSysWriteCut);
  EXPECT_EQ(written, "abc");
  EXPECT_EQ(pollCalls, 0) << "no wait without a wake";
}

TEST_F(TerminalSyscalls, WriteAllReportsARealFailure) {
  writeScript = {2, -EIO};
  EXPECT_EQ(SysWriteAll(1, "abcdef", 6, &kWake), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(written, "ab");
  // A descriptor that takes nothing and says no error must not spin.
  ResetFakes();
  writeScript = {0};
  EXPECT_EQ(SysWriteAll(1, "abc", 3, &kWake), -1);
  EXPECT_EQ(errno, EIO);
}

TEST_F(TerminalSyscalls, WriteAllOfNothingCallsNothing) {
  writeScript = {-EIO};
  EXPECT_EQ(SysWriteAll(1, "", 0, &kWake), 0);
  EXPECT_EQ(writeStep, 0u);
}

int readInterruptions;
ssize_t FakeRead(int, void* buffer, size_t) {
  if (readInterruptions-- > 0) {
    errno = EINTR;
    return -1;
  }
  static_cast<char*>(buffer)[0] = 'k';
  return 1;
}

ssize_t FailingRead(int, void*, size_t) {
  errno = EBADF;
  return -1;
}

TEST_F(TerminalSyscalls, ReadRetriesEintrOnlyAndPassesOtherResults) {
  SysCalls calls = WithFakes();
  calls.read = FakeRead;
  seam.Set(calls);
  readInterruptions = 3;
  char byte = 0;
  EXPECT_EQ(SysRead(0, &byte, 1), 1);
  EXPECT_EQ(byte, 'k');
  calls.read = FailingRead;
  seam.Set(calls);
  EXPECT_EQ(SysRead(0, &byte, 1), -1);
  EXPECT_EQ(errno, EBADF);
}

// Each terminal call fails with EINTR twice, then does what the system's
// would; through the seam it is made again until then.
int interruptionsLeft;
bool Interrupted() {
  if (interruptionsLeft == 0) return false;
  --interruptionsLeft;
  errno = EINTR;
  return true;
}
int InterruptedPoll(pollfd* fds, nfds_t count, int timeoutMs) {
  return Interrupted() ? -1 : ::poll(fds, count, timeoutMs);
}
int InterruptedGet(int fd, termios* settings) { return Interrupted() ? -1 : ::tcgetattr(fd, settings); }
int InterruptedSet(int fd, int action, const termios* settings) {
  return Interrupted() ? -1 : ::tcsetattr(fd, action, settings);
}
int InterruptedFlush(int fd, int queue) { return Interrupted() ? -1 : ::tcflush(fd, queue); }
int InterruptedIoctl(int fd, unsigned long request, void* argument) {
  return Interrupted() ? -1 : ::ioctl(fd, request, argument);
}
int InterruptedOpen(const char* path, int flags) { return Interrupted() ? -1 : ::open(path, flags); }
int InterruptedFileFlags(int fd) { return Interrupted() ? -1 : ::fcntl(fd, F_GETFL); }

TEST_F(TerminalSyscalls, EveryTerminalCallIsMadeAgainAfterEintr) {
  int master, slave;
  winsize size = {25, 80, 0, 0};
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  seam.Set(SysCalls{::read, ::write, InterruptedPoll, InterruptedGet, InterruptedSet, InterruptedFlush, ::isatty,
                    InterruptedIoctl, InterruptedOpen, ::close, InterruptedFileFlags, ::ttyname_r, ::fstat});
  termios settings;
  winsize read = {};
  pollfd out = {slave, POLLOUT, 0};
  struct {
    const char* name;
    std::function<bool()> call;
  } cases[] = {
      {"poll", [&] { return SysPoll(&out, 1, 0) == 1; }},
      {"tcgetattr", [&] { return SysGetAttributes(slave, &settings) == 0; }},
      {"tcsetattr", [&] { return SysSetAttributes(slave, TCSANOW, &settings) == 0; }},
      {"tcflush", [&] { return SysFlushQueue(slave, TCIFLUSH) == 0; }},
      {"TIOCGWINSZ", [&] { return SysWindowSize(slave, &read) == 0 && read.ws_col == 80 && read.ws_row == 25; }},
      {"TIOCGPGRP", [&] { return SysForegroundGroup(slave) != -1 || errno == ENOTTY; }},
      {"open", [&] { return SysClose(SysOpen(ptsname(master), O_RDWR | O_NOCTTY)) == 0; }},
      {"F_GETFL", [&] { return (SysFileFlags(slave) & O_ACCMODE) == O_RDWR; }},
  };
  for (const auto& c : cases) {
    interruptionsLeft = 2;
    EXPECT_TRUE(c.call()) << c.name << ": " << std::strerror(errno);
    EXPECT_EQ(interruptionsLeft, 0) << c.name;
  }
  EXPECT_TRUE(SysIsTerminal(slave));
  EXPECT_FALSE(SysIsTerminal(-1));
  close(master);
  close(slave);
}

}  // namespace
