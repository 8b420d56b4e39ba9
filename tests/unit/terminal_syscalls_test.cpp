// The system-call seam: writes survive EINTR and partial writes and give up
// on a descriptor that takes no more without waiting; every call is made
// again after EINTR.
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
// Index of the next script entry to use. It stops at the script's end, so a test can check how
// many scripted results were consumed.
size_t writeStep;
std::string written;

ssize_t FakeWrite(int, const void* data, size_t size) {
  // Past the end of the script a call takes up to 1 << 20 bytes, more than any text here. An empty
  // script therefore means one write that takes everything.
  int step = writeStep < writeScript.size() ? writeScript[writeStep++] : 1 << 20;
  if (step < 0) {
    errno = -step;
    return -1;
  }
  size_t taken = std::min(size, static_cast<size_t>(step));
  written.append(static_cast<const char*>(data), taken);
  return static_cast<ssize_t>(taken);
}

// The fakes are plain functions, so their state is global and has to be cleared between cases,
// inside a loop as well as between tests. The counters for interrupted reads and terminal calls
// are not touched here; the tests that use them set them first.
void ResetFakes() {
  writeScript.clear();
  writeStep = 0;
  written.clear();
}

// Starts from the real calls so that only write is faked; a test that needs another fake changes
// its own copy and hands it to seam.Set.
SysCalls WithFakes() {
  SysCalls calls = SysRealCalls();
  calls.write = FakeWrite;
  return calls;
}

// Compares member by member, so a call added to SysCalls has to be added here too or a difference
// in it goes unnoticed.
bool SameCalls(const SysCalls& a, const SysCalls& b) {
  return a.read == b.read && a.write == b.write && a.poll == b.poll && a.tcgetattr == b.tcgetattr &&
         a.tcsetattr == b.tcsetattr && a.tcflush == b.tcflush && a.isatty == b.isatty && a.ioctl == b.ioctl &&
         a.fileFlags == b.fileFlags && a.setFileFlags == b.setFileFlags && a.fstat == b.fstat;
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
    // SysSetCalls returns the calls it replaces, so putting in an empty set is a way to read the
    // current one. The next line must put it back before anything goes through the seam.
    SysCalls inPlace = SysSetCalls(SysCalls{});
    SysSetCalls(inPlace);
    EXPECT_TRUE(SameCalls(inPlace, SysRealCalls()));
    // Compares with the C library's own functions as well, since a wrong entry in SysRealCalls
    // would still equal itself in the check above.
    EXPECT_TRUE(inPlace.read == ::read && inPlace.write == ::write && inPlace.tcsetattr == ::tcsetattr);
  }
};
const auto* const realCallsCheck = ::testing::AddGlobalTestEnvironment(new RealCallsAtTheEnd);

TEST_F(TerminalSyscalls, WriteAllCarriesOnUntilEverythingIsWritten) {
  const std::string text = "\x1b[H\x1b[0;97;44mhello, terminal";
  struct Case {
    const char* name;
    std::vector<int> script;
  } cases[] = {
      {"one write", {}},
      {"interrupted first", {-EINTR, -EINTR}},
      {"a byte at a time", std::vector<int>(text.size(), 1)},
      {"short, interrupted, short", {3, -EINTR, 5, -EINTR, 2}},
  };
  // The last script takes 3, 5 and 2 bytes with two interruptions between them; the remaining 18
  // of the 28 bytes go in the call after the script's end.
  for (const Case& c : cases) {
    ResetFakes();
    writeScript = c.script;
    EXPECT_EQ(SysWriteAll(1, text.data(), text.size()), 0) << c.name;
    EXPECT_EQ(written, text) << c.name;
  }
}

// A descriptor that takes no more without waiting: the write gives up at
// once, the rest unwritten.
TEST_F(TerminalSyscalls, WriteAllGivesUpOnADescriptorThatTakesNoMore) {
  writeScript = {3, -EAGAIN, 3};
  EXPECT_EQ(SysWriteAll(1, "abcdef", 6), kSysWriteCut);
  EXPECT_EQ(written, "abc");
  // The third entry stays unused, which shows that nothing was tried again after EAGAIN.
  EXPECT_EQ(writeStep, 2u);
}

TEST_F(TerminalSyscalls, WriteAllReportsARealFailure) {
  writeScript = {2, -EIO};
  EXPECT_EQ(SysWriteAll(1, "abcdef", 6), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(written, "ab");
  // A descriptor that takes nothing and says no error must not spin.
  ResetFakes();
  writeScript = {0};
  EXPECT_EQ(SysWriteAll(1, "abc", 3), -1);
  EXPECT_EQ(errno, EIO);
}

TEST_F(TerminalSyscalls, WriteAllOfNothingCallsNothing) {
  // Any call would use up this entry and fail, so a result of 0 with writeStep still 0 proves that
  // write was not reached.
  writeScript = {-EIO};
  EXPECT_EQ(SysWriteAll(1, "", 0), 0);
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
  // Three calls fail with EINTR and the fourth delivers the byte, so SysRead has to call four
  // times to return 1.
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
// Counts down and stays at zero, so a count of zero after a case shows that both failures were
// met. errno is set only when interrupting; otherwise it is left to the real call.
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
int InterruptedFileFlags(int fd) { return Interrupted() ? -1 : ::fcntl(fd, F_GETFL); }
int InterruptedSetFileFlags(int fd, int flags) { return Interrupted() ? -1 : ::fcntl(fd, F_SETFL, flags); }

TEST_F(TerminalSyscalls, EveryTerminalCallIsMadeAgainAfterEintr) {
  // A pseudo-terminal gives the real calls a true terminal to work on, with a known size: winsize
  // lists rows first, so this is 25 rows by 80 columns.
  int master, slave;
  winsize size = {25, 80, 0, 0};
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  seam.Set(SysCalls{::read, ::write, InterruptedPoll, InterruptedGet, InterruptedSet, InterruptedFlush, ::isatty,
                    InterruptedIoctl, InterruptedFileFlags, InterruptedSetFileFlags, ::fstat});
  termios settings;
  winsize read = {};
  pollfd out = {slave, POLLOUT, 0};
  // The order counts: tcgetattr fills the settings that tcsetattr then puts back. TIOCGPGRP may
  // end in ENOTTY, as the slave need not be the process's controlling terminal; what it must not
  // end in is EINTR.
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
      {"F_GETFL", [&] { return (SysFileFlags(slave) & O_ACCMODE) == O_RDWR; }},
      {"F_SETFL", [&] { return SysSetFileFlags(slave, SysFileFlags(slave)) == 0; }},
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
