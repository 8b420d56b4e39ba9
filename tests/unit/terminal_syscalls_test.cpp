// The system-call seam: writes survive EINTR, partial writes and EAGAIN;
// reads are retried on EINTR.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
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

int FakePoll(pollfd* fds, nfds_t, int) {
  ++pollCalls;
  fds[0].revents = POLLOUT;
  return 1;
}

void ResetFakes() {
  writeScript.clear();
  writeStep = 0;
  written.clear();
  pollCalls = 0;
}

class TerminalSyscalls : public ::testing::Test {
 protected:
  void SetUp() override { ResetFakes(); }
  ScopedSeam<SysCalls, const SysCalls&> seam{SysSetCalls, SysCalls{::read, FakeWrite, FakePoll, ::tcsetattr}};
};

// Whatever runs after these cases in the same process must meet the real
// calls again.
class RealCallsAtTheEnd : public ::testing::Environment {
  void TearDown() override {
    SysCalls inPlace = SysSetCalls(SysCalls{});
    SysSetCalls(inPlace);
    EXPECT_TRUE(inPlace.read == ::read && inPlace.write == ::write && inPlace.poll == ::poll &&
                inPlace.tcsetattr == ::tcsetattr);
  }
};
const auto* const realCallsCheck = ::testing::AddGlobalTestEnvironment(new RealCallsAtTheEnd);

TEST_F(TerminalSyscalls, WriteAllCarriesOnUntilEverythingIsWritten) {
  const std::string text = "\x1b[H\x1b[0;97;44mhello, terminal";
  struct Case {
    const char* name;
    std::vector<int> script;
    int polls;
  } cases[] = {
      {"one write", {}, 0},
      {"interrupted first", {-EINTR, -EINTR}, 0},
      {"a byte at a time", std::vector<int>(text.size(), 1), 0},
      {"short, interrupted, short", {3, -EINTR, 5, -EINTR, 2}, 0},
      {"would block, then drains", {4, -EAGAIN, 4}, 1},
  };
  for (const Case& c : cases) {
    ResetFakes();
    writeScript = c.script;
    EXPECT_EQ(SysWriteAll(1, text.data(), text.size()), 0) << c.name;
    EXPECT_EQ(written, text) << c.name;
    EXPECT_EQ(pollCalls, c.polls) << c.name;
  }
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
  seam.Set(SysCalls{FakeRead, FakeWrite, FakePoll, ::tcsetattr});
  readInterruptions = 3;
  char byte = 0;
  EXPECT_EQ(SysRead(0, &byte, 1), 1);
  EXPECT_EQ(byte, 'k');
  seam.Set(SysCalls{FailingRead, FakeWrite, FakePoll, ::tcsetattr});
  EXPECT_EQ(SysRead(0, &byte, 1), -1);
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
