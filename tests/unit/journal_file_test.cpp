// The journal of kept rows on real files, pipes and terminals, and through
// its system-call seam for the failures a real file seldom shows: short
// writes, interruptions, a sync that fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "journal.h"
#include "journal_calls.h"
#include "local_stamp.h"
#include "scoped_seam.h"

namespace {

// A row as the dialogue hands it over.
struct Row {
  JournalRow numbers;
};

const Row kRow = {{2, 5, 6, 15, 33, 34}};
const Row kOtherRow = {{3, 19, 20, 25, 36, 40}};
// The length of either row's line without its newline: the date and time,
// the range, the numbers.
constexpr size_t kLineLength = 19 + 6 + 16;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int OpenDescriptors() {
  return static_cast<int>(
      std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{}));
}

// Scripted results, one per call: kWhole lets the call through, a negative
// value fails it with that errno, anything else is a short write that
// really writes that many bytes, as a filling disk does.
constexpr int kWhole = 1000;
std::deque<int> writeResults;
std::deque<int> syncResults;
int writeCalls = 0;
int syncCalls = 0;

int Next(std::deque<int>& results) {
  if (results.empty()) return kWhole;
  int result = results.front();
  results.pop_front();
  return result;
}

ssize_t ScriptedWrite(int fd, const void* data, size_t size) {
  ++writeCalls;
  int result = Next(writeResults);
  if (result < 0) {
    errno = -result;
    return -1;
  }
  if (result != kWhole) return write(fd, data, std::min(size, static_cast<size_t>(result)));
  return write(fd, data, size);
}

int ScriptedSync(int fd) {
  ++syncCalls;
  int result = Next(syncResults);
  if (result < 0) {
    errno = -result;
    return -1;
  }
  return fsync(fd);
}

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pick6-journal-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    writeResults.clear();
    syncResults.clear();
    writeCalls = syncCalls = 0;
  }
  void TearDown() override {
    JournalClose();
    std::filesystem::remove_all(dir);
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }

  std::string dir;
  ScopedSeam<JournalCalls, const JournalCalls&> calls{JournalSetCalls};
};

// ---- The line

struct LineCase {
  const char* name;
  tm when;
  int32_t rangeLimit;
  Row row;
  const char* line;
};

tm At(int year, int month, int day, int hours, int minutes, int seconds) {
  tm when = {};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hours;
  when.tm_min = minutes;
  when.tm_sec = seconds;
  return when;
}

TEST(JournalLine, DateTimeRangeAndNumbersSeparatedByTabsAndSpaces) {
  const LineCase cases[] = {
      {"Typical", At(2026, 3, 4, 5, 6, 7), 49, kRow, "2026-03-04T05:06:07\t1-49\t2 5 6 15 33 34\n"},
      {"TwoDigitsEverywhere",
       At(1999, 12, 31, 23, 59, 59),
       99,
       {{10, 26, 37, 54, 64, 99}},
       "1999-12-31T23:59:59\t1-99\t10 26 37 54 64 99\n"},
      // A minus sign shows the range as the title does, the number AND 0x7F.
      {"MinusNineShownAs119",
       At(2026, 1, 1, 0, 0, 0),
       119,
       {{1, 2, 3, 4, 8, 9}},
       "2026-01-01T00:00:00\t1-119\t1 2 3 4 8 9\n"},
      // No value can overflow the line.
      {"Widest",
       At(-2147481748, 12, 31, 23, 59, 60),
       INT32_MIN,
       {{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}},
       "-2147481748-12-31T23:59:60\t1--2147483648\t-2147483648 -2147483648 -2147483648 -2147483648 -2147483648 "
       "-2147483648\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char line[kJournalLineMax];
    int length = JournalFormatLine(line, c.when, c.rangeLimit, c.row.numbers);
    EXPECT_EQ(std::string(line, static_cast<size_t>(length)), c.line);
  }
}

// ---- Real files

TEST_F(JournalTest, AppendsOneLinePerKeptRowAfterWhatTheFileHeld) {
  std::ofstream(Path("picks")) << "an earlier session\n";
  ASSERT_EQ(JournalOpen(Path("picks").c_str()), 0);
  std::string before = LocalStamp();
  JournalKeep(49, kRow.numbers);
  JournalKeep(49, kOtherRow.numbers);
  std::string after = LocalStamp();

  std::vector<std::string> lines = Lines(Slurp(Path("picks")));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "an earlier session");
  for (size_t i = 1; i < 3; ++i) {
    std::string stamp = lines[i].substr(0, lines[i].find('\t'));
    EXPECT_GE(stamp, before);  // same width: text order is time order
    EXPECT_LE(stamp, after);
  }
  EXPECT_EQ(lines[1].substr(19), "\t1-49\t2 5 6 15 33 34");
  EXPECT_EQ(lines[2].substr(19), "\t1-49\t3 19 20 25 36 40");
  EXPECT_EQ(JournalUnsaved(), 0);
  EXPECT_EQ(JournalError(), 0);
}

TEST_F(JournalTest, CreatesAMissingFileAndWritesNothingUntilARowIsKept) {
  ASSERT_EQ(JournalOpen(Path("new").c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(Path("new")));
  EXPECT_EQ(Slurp(Path("new")), "");
}

TEST_F(JournalTest, WithoutAJournalAKeptRowGoesNowhere) {
  calls.Set({ScriptedWrite, ScriptedSync, ftruncate});
  JournalKeep(49, kRow.numbers);
  EXPECT_EQ(writeCalls + syncCalls, 0);
  EXPECT_EQ(JournalUnsaved(), 0);
}

// What cannot be a journal is refused at the open, with nothing left open,
// and later rows cost nothing.
TEST_F(JournalTest, RefusesWhatCannotBeAppendedTo) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::string terminal = ttyname(slave);
  struct {
    const char* name;
    std::string path;
    int error;
  } cases[] = {
      {"NoSuchDirectory", Path("missing/picks"), ENOENT},
      {"ADirectory", dir, EISDIR},
      // Read-only even for root, whom file modes do not stop.
      {"NoPermission", "/proc/sys/kernel/osrelease", EACCES},
      {"ATerminal", terminal, kJournalIsTerminal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int open = OpenDescriptors();
    EXPECT_EQ(JournalOpen(c.path.c_str()), c.error);
    EXPECT_EQ(OpenDescriptors(), open);
    JournalKeep(49, kRow.numbers);
    EXPECT_EQ(JournalUnsaved(), 0);
  }
  close(master);
  close(slave);
}

// With standard error closed at start, the journal must not become it.
TEST_F(JournalTest, StaysOffTheStandardDescriptors) {
  GTEST_FLAG_SET(death_test_style, "fast");  // forked here, in this test's directory
  std::string path = Path("picks");
  EXPECT_EXIT(
      {
        close(STDERR_FILENO);
        if (JournalOpen(path.c_str()) != 0) std::_Exit(10);
        if (fcntl(STDERR_FILENO, F_GETFD) != -1) std::_Exit(11);
        JournalKeep(49, kRow.numbers);
        std::_Exit(JournalUnsaved() == 0 ? 0 : 12);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Lines(Slurp(path)).size(), 1u);
}

TEST_F(JournalTest, AFullDiskCountsEveryRowItRefusedAndKeepsTheReason) {
  ASSERT_EQ(JournalOpen("/dev/full"), 0);
  for (int i = 0; i < 3; ++i) JournalKeep(49, kRow.numbers);
  EXPECT_EQ(JournalUnsaved(), 3);
  EXPECT_EQ(JournalError(), ENOSPC);
}

// A FIFO cannot be synced (EINVAL), which loses nothing; once its reader is
// gone a row is lost, and with SIGPIPE ignored (as start-up does) it is
// counted rather than fatal.
TEST_F(JournalTest, AFifoTakesRowsWhileItHasAReader) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  int reader = open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(JournalOpen(Path("fifo").c_str()), 0);
  JournalKeep(49, kRow.numbers);
  char got[kJournalLineMax] = {};
  ssize_t count = read(reader, got, sizeof got);
  ASSERT_GT(count, 0);
  EXPECT_TRUE(std::string(got, static_cast<size_t>(count)).ends_with("\t1-49\t2 5 6 15 33 34\n"));
  EXPECT_EQ(JournalUnsaved(), 0);

  close(reader);
  sighandler_t previous = signal(SIGPIPE, SIG_IGN);
  JournalKeep(49, kRow.numbers);
  signal(SIGPIPE, previous);
  EXPECT_EQ(JournalUnsaved(), 1);
  EXPECT_EQ(JournalError(), EPIPE);
}

// The state letter of one of this process's threads, from /proc: 'S' while
// it waits in a system call.
char ThreadState(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : 0;
}

// A reader that reads nothing until the FIFO is full and the writer waits:
// each row then waits for room rather than being lost, and every one of
// them arrives.
TEST_F(JournalTest, AFifoWhoseReaderPausesGetsEveryRow) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  int reader = open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(JournalOpen(Path("fifo").c_str()), 0);
  ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);  // the reader's own reads wait
  int capacity = fcntl(reader, F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  const int rows = 2 * capacity / static_cast<int>(kLineLength);  // twice what the FIFO holds
  std::atomic<pid_t> writerThread{0};
  std::atomic<bool> written{false};
  int unsaved = -1;
  std::thread writer([&] {
    writerThread = gettid();
    for (int i = 0; i < rows; ++i) JournalKeep(49, kRow.numbers);
    unsaved = JournalUnsaved();
    JournalClose();
    written = true;
  });
  // All written, which for rows that cannot all fit means some were lost;
  // or nearly full (a line less than a page of it: the pipe fills by whole
  // writes to a page) with the writer waiting.
  for (int queued = 0; !written;) {
    ASSERT_EQ(ioctl(reader, FIONREAD, &queued), 0);
    if (queued > capacity - 4096 - kJournalLineMax && writerThread != 0 && ThreadState(writerThread) == 'S') break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::string got;
  char bytes[4096];
  for (ssize_t count; (count = read(reader, bytes, sizeof bytes)) > 0;) got.append(bytes, static_cast<size_t>(count));
  writer.join();
  close(reader);
  EXPECT_EQ(Lines(got).size(), static_cast<size_t>(rows));
  EXPECT_EQ(unsaved, 0);
}

TEST_F(JournalTest, ReopeningStartsAFreshCount) {
  ASSERT_EQ(JournalOpen("/dev/full"), 0);
  JournalKeep(49, kRow.numbers);
  ASSERT_EQ(JournalUnsaved(), 1);
  ASSERT_EQ(JournalOpen(Path("picks").c_str()), 0);
  JournalKeep(49, kRow.numbers);
  EXPECT_EQ(JournalUnsaved(), 0);
  EXPECT_EQ(JournalError(), 0);
  EXPECT_EQ(Lines(Slurp(Path("picks"))).size(), 1u);
}

// ---- Through the seam

struct SeamCase {
  const char* name;
  std::vector<int> writes;
  std::vector<int> syncs;
  int writeCalls;
  int syncCalls;
  int unsaved;
  int error;
  bool lineInFile;
};

TEST_F(JournalTest, EachRowIsOneWholeWriteAndASyncOrCountsAsNotSaved) {
  const SeamCase cases[] = {
      {"Saved", {}, {}, 1, 1, 0, 0, true},
      {"WriteInterruptedIsTriedAgain", {-EINTR}, {}, 2, 1, 0, 0, true},
      {"WriteFailsWithoutASync", {-ENOSPC}, {}, 1, 0, 1, ENOSPC, false},
      // The rest in a second write could land inside another session's
      // line; the part that went out is cut off again.
      {"ShortWriteIsNotCompleted", {10}, {}, 1, 0, 1, kJournalShortWrite, false},
      {"SyncFails", {}, {-EIO}, 1, 1, 1, EIO, true},
      {"SyncInterruptedIsTriedAgain", {}, {-EINTR}, 1, 2, 0, 0, true},
      {"SyncUnsupportedLosesNothing", {}, {-EINVAL}, 1, 1, 0, 0, true},
      {"SyncUnsupportedOtherwise", {}, {-EROFS}, 1, 1, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Path("picks"));
    ASSERT_EQ(JournalOpen(Path("picks").c_str()), 0);
    calls.Set({ScriptedWrite, ScriptedSync, ftruncate});
    writeResults.assign(c.writes.begin(), c.writes.end());
    syncResults.assign(c.syncs.begin(), c.syncs.end());
    writeCalls = syncCalls = 0;
    JournalKeep(49, kRow.numbers);
    EXPECT_EQ(writeCalls, c.writeCalls);
    EXPECT_EQ(syncCalls, c.syncCalls);
    EXPECT_EQ(JournalUnsaved(), c.unsaved);
    EXPECT_EQ(JournalError(), c.error);
    std::string text = Slurp(Path("picks"));
    EXPECT_EQ(Lines(text).size(), c.lineInFile ? 1u : 0u);
    EXPECT_TRUE(text.empty() || text.ends_with("\n")) << text;
    calls.Set(calls.Original());
  }
}

// The count goes on after a failure, later rows are still tried, and the
// first reason is the one kept.
TEST_F(JournalTest, CountsOnAfterAFailureAndKeepsTheFirstReason) {
  ASSERT_EQ(JournalOpen(Path("picks").c_str()), 0);
  calls.Set({ScriptedWrite, ScriptedSync, ftruncate});
  writeResults = {-ENOSPC, kWhole, -EDQUOT};
  for (int i = 0; i < 3; ++i) JournalKeep(49, kRow.numbers);
  EXPECT_EQ(JournalUnsaved(), 2);
  EXPECT_EQ(JournalError(), ENOSPC);
  EXPECT_EQ(Lines(Slurp(Path("picks"))).size(), 1u);
}

// ---- Lines that never run together

// Fails the cut that follows a short write.
int FailingTruncate(int, off_t) {
  errno = EIO;
  return -1;
}

// A line written short is cut off again, so the file ends whole and the
// next line, in this session or another, is one of its own.
TEST_F(JournalTest, AShortWriteIsCutOffAndTheNextLineIsWhole) {
  ASSERT_EQ(JournalOpen(Path("picks").c_str()), 0);
  calls.Set({ScriptedWrite, ScriptedSync, ftruncate});
  writeResults = {kWhole, 12};
  JournalKeep(49, kRow.numbers);
  JournalKeep(49, kOtherRow.numbers);
  EXPECT_EQ(JournalUnsaved(), 1);
  JournalKeep(49, kOtherRow.numbers);
  std::vector<std::string> lines = Lines(Slurp(Path("picks")));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with("\t1-49\t2 5 6 15 33 34"));
  EXPECT_TRUE(lines[1].ends_with("\t1-49\t3 19 20 25 36 40"));
  EXPECT_EQ(lines[1].size(), kLineLength) << "nothing of the part written short before it";
}

// Where the part that went out cannot be cut off, the next line starts
// with a newline: a reader sees one line visibly broken, not two run
// together.
TEST_F(JournalTest, AFragmentThatCannotBeCutIsEndedByTheNextLine) {
  ASSERT_EQ(JournalOpen(Path("picks").c_str()), 0);
  calls.Set({ScriptedWrite, ScriptedSync, FailingTruncate});
  writeResults = {12};
  JournalKeep(49, kRow.numbers);
  JournalKeep(49, kOtherRow.numbers);
  JournalKeep(49, kOtherRow.numbers);
  std::vector<std::string> lines = Lines(Slurp(Path("picks")));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 12u) << "the fragment, alone on its line";
  EXPECT_TRUE(lines[1].ends_with("\t1-49\t3 19 20 25 36 40"));
  EXPECT_TRUE(lines[2].ends_with("\t1-49\t3 19 20 25 36 40")) << "one newline in front, once";
}

// A short write, and another session's whole line appended right after it
// before the cut: the file no longer ends where this write ended, so it is
// not cut (which would take the other line with it); the next line of this
// session starts a line of its own.
std::string otherWriterPath;
ssize_t ShortWriteThenAnotherWriter(int fd, const void* data, size_t size) {
  ssize_t written = write(fd, data, std::min<size_t>(size, 12));
  std::ofstream(otherWriterPath, std::ios::binary | std::ios::app) << "another session's line\n";
  return written;
}

TEST_F(JournalTest, AnotherWritersLineAfterAShortWriteIsNeverCut) {
  otherWriterPath = Path("picks");
  ASSERT_EQ(JournalOpen(Path("picks").c_str()), 0);
  calls.Set({ShortWriteThenAnotherWriter, ScriptedSync, ftruncate});
  JournalKeep(49, kRow.numbers);
  calls.Set({ScriptedWrite, ScriptedSync, ftruncate});
  JournalKeep(49, kOtherRow.numbers);
  std::string text = Slurp(Path("picks"));
  EXPECT_EQ(text.substr(12, 23), "another session's line\n") << text;
  std::vector<std::string> lines = Lines(text);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().ends_with("\t1-49\t3 19 20 25 36 40")) << text;
  EXPECT_EQ(lines.back().size(), kLineLength) << text;
}

// A file that ends inside a line (a session's line cut short, an edit by
// hand): the first line of this session starts with a newline.
TEST_F(JournalTest, AFileEndingInsideALineGetsANewlineFirst) {
  struct {
    std::string before;
    std::string added;  // what comes between it and the new line
  } cases[] = {{"2026-12-21T14:08:48", "\n"}, {"whole\n", ""}, {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    std::filesystem::remove(Path("picks"));
    std::ofstream(Path("picks"), std::ios::binary) << c.before;
    ASSERT_EQ(JournalOpen(Path("picks").c_str()), 0);
    JournalKeep(49, kRow.numbers);
    std::string text = Slurp(Path("picks"));
    ASSERT_TRUE(text.starts_with(c.before + c.added)) << text;
    std::string line = text.substr(c.before.size() + c.added.size());
    EXPECT_EQ(Lines(line).size(), 1u) << text;
    EXPECT_TRUE(line.ends_with("\t1-49\t2 5 6 15 33 34\n")) << text;
  }
}

// A FIFO that nothing reads is refused at once rather than holding the
// start-up in open.
TEST_F(JournalTest, AFifoWithoutAReaderIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  int open = OpenDescriptors();
  alarm(5);  // a hang here is the fault: end it as a failure
  EXPECT_EQ(JournalOpen(Path("fifo").c_str()), kJournalNoReader);
  alarm(0);
  EXPECT_EQ(OpenDescriptors(), open);
}

// In a child of its own: dir gets a private tmpfs of two pages, unless no
// mount namespace can be had here. Returns whether it did.
bool MountSmallDisk(const std::string& where) {
  if (unshare(CLONE_NEWNS) != 0) {
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  }
  mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
  return mount("tmpfs", where.c_str(), "tmpfs", 0, "size=8k") == 0;
}

// The case on a real file system: a session's line meets a full disk
// halfway, then, once there is room, the next session keeps a row. The
// file holds whole lines only. The child exits 0 when all held, 77 when no
// small disk could be mounted, another number for the step that failed.
int FillUpThenKeepAgain(const std::string& where) {
  if (!MountSmallDisk(where)) return 77;
  std::string picks = where + "/picks", ballast = where + "/ballast";
  std::ofstream(picks) << std::string(4096 - 21, 'x') << "\n";  // the first page, 20 bytes free
  std::ofstream(ballast) << std::string(4096, 'b');             // the second page
  if (JournalOpen(picks.c_str()) != 0) return 10;
  JournalKeep(49, kRow.numbers);
  if (JournalUnsaved() != 1 || JournalError() != kJournalShortWrite) return 11;
  if (std::filesystem::file_size(picks) != 4096 - 20) return 12;  // the part that fitted is cut off
  std::filesystem::remove(ballast);
  if (JournalOpen(picks.c_str()) != 0) return 13;  // the next session
  JournalKeep(49, kOtherRow.numbers);
  if (JournalUnsaved() != 0) return 14;
  std::vector<std::string> lines = Lines(Slurp(picks));
  if (lines.size() != 2 || !lines[1].ends_with("\t1-49\t3 19 20 25 36 40")) return 15;
  if (lines[1].size() != kLineLength) return 16;  // nothing run on
  return 0;
}

TEST_F(JournalTest, OnADiskThatFillsUpNoTwoLinesRunTogether) {
  std::string where = dir;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) std::_Exit(FillUpThenKeepAgain(where));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace for a small file system here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed";
}

}  // namespace
