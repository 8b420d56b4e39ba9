// The journal of kept rows.
#include "journal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "journal_file.h"

namespace {

struct JournalState {
  JournalFile file = {-1};               // the open journal; handle -1 when none
  bool newLine = false;                  // the file may end inside a line: the next line starts one
  int unsaved = 0;                       // kept rows not saved
  int error = 0;                         // why the first of them was not saved
  JournalLocalTime localTime = nullptr;  // the stamps' local time; null: the C library's
};

JournalState journal;

void CountUnsaved(int error) {
  if (journal.unsaved++ == 0) journal.error = error;
}

// The appends that failed after they were taken (journal_file.h).
void CountFailures() {
  if (journal.file.handle < 0) return;
  int error = 0;
  for (int failures = JournalFileFailures(journal.file, &error); failures > 0; --failures) CountUnsaved(error);
}

// The C library's local time, which reads TZ itself.
bool LibraryLocalTime(int64_t utc, tm* local) {
  time_t seconds = static_cast<time_t>(utc);
  return localtime_r(&seconds, local) != nullptr;
}

}  // namespace

int JournalOpen(const char* path, JournalLocalTime localTime) {
  JournalClose();
  JournalFile file;
  bool endsInsideALine = false;
  if (int error = JournalFileOpen(path, &file, &endsInsideALine)) return error;
  tzset();  // localtime_r need not read TZ itself
  journal.file = file;
  journal.localTime = localTime ? localTime : LibraryLocalTime;
  // Another session's line cut short, or a file written by hand, would
  // otherwise have the first line run on from it.
  journal.newLine = endsInsideALine;
  return 0;
}

void JournalClose() {
  JournalFileClose(journal.file);
  journal = JournalState{};
}

int JournalFormatLine(char (&line)[kJournalLineMax], const tm& when, int32_t range, const JournalRow& numbers) {
  // strftime's %Y-%m-%dT%H:%M:%S written out: the browser build's strftime
  // is the runtime's JavaScript, slow on the path from a key to its frame.
  long long year = static_cast<long long>(when.tm_year) + 1900;
  const int32_t* n = numbers;
  return std::snprintf(line, sizeof line, "%lld-%02d-%02dT%02d:%02d:%02d\t1-%d\t%d %d %d %d %d %d\n", year,
                       when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec, range, n[0], n[1], n[2],
                       n[3], n[4], n[5]);
}

void JournalKeep(int32_t range, const JournalRow& numbers) {
  if (journal.file.handle < 0) return;
  CountFailures();  // the rows before this one first, for the first reason
  tm local;
  if (!journal.localTime(JournalFileNow(), &local)) {
    CountUnsaved(EOVERFLOW);  // its only failure: a year beyond int
    return;
  }
  // One write for the whole line, the newline that ends a broken one
  // included: the rest in a second write could land after another
  // session's line.
  char text[kJournalLineMax];
  size_t textLength = static_cast<size_t>(JournalFormatLine(text, local, range, numbers));
  char line[kJournalLineMax + 1] = {'\n'};
  size_t start = journal.newLine ? 1 : 0;
  std::memcpy(line + start, text, textLength);
  size_t length = start + textLength;
  int error = 0;
  long long written = JournalFileAppend(journal.file, line, length, &error);
  if (written < 0) {
    CountUnsaved(error);
    return;
  }
  if (static_cast<size_t>(written) != length) {
    CountUnsaved(kJournalShortWrite);
    // The part that went out is cut off again; where it cannot be, the
    // next line starts a line of its own, so that a reader sees one line
    // visibly broken, never two run together.
    if (written > 0 && !JournalFileCutBack(journal.file, written)) journal.newLine = true;
    return;
  }
  journal.newLine = false;
  if (int failed = JournalFileSync(journal.file)) CountUnsaved(failed);
}

int JournalUnsaved() {
  CountFailures();
  return journal.unsaved;
}

int JournalError() {
  CountFailures();
  return journal.error;
}
