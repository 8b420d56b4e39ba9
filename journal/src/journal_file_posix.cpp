// The journal's file on a POSIX system, through the seam of journal_calls.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "journal.h"
#include "journal_calls.h"
#include "journal_file.h"
#include "posix.h"

namespace {

JournalCalls journalCalls = {write, fsync, ftruncate};

int Descriptor(JournalFile file) { return static_cast<int>(file.handle); }

// Whether a regular file ends inside a line. A file that cannot be read
// back counts as ending whole.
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

}  // namespace

JournalCalls JournalSetCalls(const JournalCalls& calls) {
  JournalCalls previous = journalCalls;
  journalCalls = calls;
  return previous;
}

int JournalFileOpen(const char* path, JournalFile* file, bool* endsInsideALine) {
  // Without blocking: a FIFO that nothing reads would hold the start-up in
  // open with the terminal untouched and nothing said.
  int fd = PosixRetry(
      [path] { return open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666); });
  if (fd < 0) return errno == ENXIO ? kJournalNoReader : errno;
  if (isatty(fd)) {
    close(fd);
    return kJournalIsTerminal;
  }
  // A FIFO with a reader takes the lines as a file does: a write waits
  // until the reader has room.
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || (fd = PosixAboveStandard(fd)) < 0) {
    int error = errno;
    if (fd >= 0) close(fd);
    return error;
  }
  file->handle = fd;
  *endsInsideALine = EndsInsideALine(path, fd);
  return 0;
}

long long JournalFileAppend(JournalFile file, const char* bytes, size_t size, int* error) {
  ssize_t written = PosixRetry([&] { return journalCalls.write(Descriptor(file), bytes, size); });
  if (written < 0) *error = errno;
  return written;
}

// An append fails or succeeds as it is made.
int JournalFileFailures(JournalFile, int*) { return 0; }

int JournalFileSync(JournalFile file) {
  int synced = PosixRetry([file] { return journalCalls.fsync(Descriptor(file)); });
  // A pipe, a FIFO or a socket has no disk to sync to: the line is there.
  if (synced != 0 && errno != EINVAL && errno != EROFS) return errno;
  return 0;
}

bool JournalFileCutBack(JournalFile file, long long written) {
  int fd = Descriptor(file);
  off_t end = lseek(fd, 0, SEEK_CUR);
  struct stat status;
  return end >= written && fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == end &&
         PosixRetry([&] { return journalCalls.truncate(fd, end - written); }) == 0;
}

void JournalFileClose(JournalFile file) {
  if (file.handle >= 0) close(Descriptor(file));
}
