// The journal of kept rows.
#include "journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "journal_calls.h"

namespace {

struct JournalState {
  int fd = -1;      // the open journal, -1 when none
  int unsaved = 0;  // kept rows not saved
  int error = 0;    // why the first of them was not saved
};

JournalState journal;

void CountUnsaved(int error) {
  if (journal.unsaved++ == 0) journal.error = error;
}

JournalCalls journalCalls = {write, fsync};

}  // namespace

JournalCalls JournalSetCalls(const JournalCalls& calls) {
  JournalCalls previous = journalCalls;
  journalCalls = calls;
  return previous;
}

int JournalOpen(const char* path) {
  JournalClose();
  int fd;
  do fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  if (isatty(fd)) {
    close(fd);
    return kJournalIsTerminal;
  }
  // Started with a standard descriptor closed, the journal would take its
  // number, and messages meant for standard error would land in it.
  if (fd <= STDERR_FILENO) {
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int error = errno;
    close(fd);
    if (moved < 0) return error;
    fd = moved;
  }
  tzset();  // localtime_r need not read TZ itself
  journal.fd = fd;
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
  char line[kJournalLineMax];
  size_t length = static_cast<size_t>(JournalFormatLine(line, local, range, row));
  ssize_t written;
  do written = journalCalls.write(journal.fd, line, length);
  while (written < 0 && errno == EINTR);
  if (written < 0) {
    CountUnsaved(errno);
    return;
  }
  // The rest in a second write could land after another session's line.
  if (static_cast<size_t>(written) != length) {
    CountUnsaved(kJournalShortWrite);
    return;
  }
  int synced;
  do synced = journalCalls.fsync(journal.fd);
  while (synced != 0 && errno == EINTR);
  // A pipe, a FIFO or a socket has no disk to sync to: the line is delivered.
  if (synced != 0 && errno != EINVAL && errno != EROFS) CountUnsaved(errno);
}

int JournalUnsaved() { return journal.unsaved; }

int JournalError() { return journal.error; }
