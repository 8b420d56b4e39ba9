// The journal of kept rows.
#include "journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "journal_calls.h"

namespace {

struct JournalState {
  int fd = -1;           // the open journal, -1 when none
  bool newLine = false;  // the file may end inside a line: the next line starts one
  int unsaved = 0;       // kept rows not saved
  int error = 0;         // why the first of them was not saved
};

JournalState journal;
JournalCalls journalCalls = {write, fsync, ftruncate};

void CountUnsaved(int error) {
  if (journal.unsaved++ == 0) journal.error = error;
}

// Started with a standard descriptor closed, the journal would take its
// number, and messages meant for standard error would land in it.
int AboveStandard(int fd) {
  if (fd > STDERR_FILENO) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  int error = errno;
  close(fd);
  errno = error;
  return moved;
}

// Whether a regular file ends inside a line: its last byte is not a
// newline. Another session's line cut short, or a file written by hand,
// would otherwise have the next line run on from it. A file that cannot
// be read back counts as ending whole.
bool EndsInsideALine(const char* path, int fd) {
  struct stat file;
  if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || file.st_size == 0) return false;
  int reader = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (reader < 0) return false;
  char last = '\n';
  bool inside = pread(reader, &last, 1, file.st_size - 1) == 1 && last != '\n';
  close(reader);
  return inside;
}

// After a write that took only the first `written` bytes of a line: the
// fragment is cut off where nothing was appended after it, so the file
// ends whole again. Where that cannot be done (another session appended
// meanwhile, or the file cannot be cut), the next line starts a line of
// its own, and a reader sees one line visibly broken, never two run
// together.
void CutFragment(ssize_t written) {
  off_t end = lseek(journal.fd, 0, SEEK_CUR);
  struct stat file;
  bool cut = end >= written && fstat(journal.fd, &file) == 0 && S_ISREG(file.st_mode) && file.st_size == end &&
             journalCalls.truncate(journal.fd, end - written) == 0;
  if (!cut) journal.newLine = true;
}

// Syncs the line to disk. A pipe, a FIFO or a socket has no disk to sync
// to: the line is delivered.
void Sync() {
  int synced;
  do synced = journalCalls.fsync(journal.fd);
  while (synced != 0 && errno == EINTR);
  if (synced != 0 && errno != EINVAL && errno != EROFS) CountUnsaved(errno);
}

}  // namespace

JournalCalls JournalSetCalls(const JournalCalls& calls) {
  JournalCalls previous = journalCalls;
  journalCalls = calls;
  return previous;
}

int JournalOpen(const char* path) {
  JournalClose();
  // Without blocking: a FIFO that nothing reads would hold the start-up in
  // open with the terminal untouched and nothing said.
  int fd;
  do fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == ENXIO ? kJournalNoReader : errno;
  if (isatty(fd)) {
    close(fd);
    return kJournalIsTerminal;
  }
  // A FIFO with a reader takes the lines as a file does: a write waits
  // until the reader has room.
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || (fd = AboveStandard(fd)) < 0) {
    int error = errno;
    if (fd >= 0) close(fd);
    return error;
  }
  tzset();  // localtime_r need not read TZ itself
  journal.fd = fd;
  journal.newLine = EndsInsideALine(path, fd);
  return 0;
}

void JournalClose() {
  if (journal.fd >= 0) close(journal.fd);
  journal = JournalState{};
}

int JournalFormatLine(char (&line)[kJournalLineMax], const tm& when, int32_t range, const PickRow& row) {
  size_t length = strftime(line, sizeof line, "%Y-%m-%dT%H:%M:%S", &when);
  const int32_t* n = row.numbers;
  int rest = std::snprintf(line + length, sizeof line - length, "\t1-%d\t%d %d %d %d %d %d\n", range, n[0], n[1], n[2],
                           n[3], n[4], n[5]);
  return static_cast<int>(length) + rest;
}

void JournalKeep(int32_t range, const PickRow& row) {
  if (journal.fd < 0) return;
  time_t now = time(nullptr);
  tm local;
  if (localtime_r(&now, &local) == nullptr) {
    CountUnsaved(EOVERFLOW);  // its only failure: a year beyond int
    return;
  }
  // One write for the whole line, the newline that ends a broken one
  // included: the rest in a second write could land after another
  // session's line.
  char text[kJournalLineMax];
  size_t textLength = static_cast<size_t>(JournalFormatLine(text, local, range, row));
  char line[kJournalLineMax + 1] = {'\n'};
  size_t start = journal.newLine ? 1 : 0;
  std::memcpy(line + start, text, textLength);
  size_t length = start + textLength;
  ssize_t written;
  do written = journalCalls.write(journal.fd, line, length);
  while (written < 0 && errno == EINTR);
  if (written < 0) {
    CountUnsaved(errno);
    return;
  }
  if (static_cast<size_t>(written) != length) {
    CountUnsaved(kJournalShortWrite);
    if (written > 0) CutFragment(written);
    return;
  }
  journal.newLine = false;
  Sync();
}

int JournalUnsaved() { return journal.unsaved; }

int JournalError() { return journal.error; }
