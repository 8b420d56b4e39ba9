// The journal's file as the platform gives it: opened for appending without
// blocking, written a line at a time, synced, and cut back after a line
// that went out only in part. journal.cpp keeps the lines whole over these;
// journal_file_posix.cpp and journal_file_windows.cpp give them, and
// journal_file_web.cpp in a browser.
#pragma once

#include <cstddef>
#include <cstdint>

// An open journal file; handle -1 when none.
struct JournalFile {
  long long handle;
};

// Opens path for appending, creating it when missing, never blocking (a
// FIFO without a reader is refused at once). Returns 0 and the file, and in
// endsInsideALine whether its last byte is not a newline; or the reason it
// cannot be used, with nothing left open: an errno value,
// kJournalIsTerminal or kJournalNoReader.
int JournalFileOpen(const char* path, JournalFile* file, bool* endsInsideALine);

// Appends size bytes in one write. Returns how many it took (all of them,
// or fewer where the disk filled up), or -1 with the reason in *error.
long long JournalFileAppend(JournalFile file, const char* bytes, size_t size, int* error);

// How many appends that were taken whole have failed since it was last
// asked, the reason for the first of them in *error: a platform that
// stores a line later (the browser's, after the frame) tells here what
// its append could not; elsewhere 0.
int JournalFileFailures(JournalFile file, int* error);

// Syncs what was appended to the disk. Returns 0, or the reason it could
// not; a file with no disk behind it (a pipe, a FIFO) syncs as 0.
int JournalFileSync(JournalFile file);

// After an append that took only the first `written` bytes: cuts them off
// again if nothing was appended after them. Returns whether the file ends
// where it ended before that append.
bool JournalFileCutBack(JournalFile file, long long written);

void JournalFileClose(JournalFile file);

// Seconds since 1970 now, by the platform's clock, for the stamp of a row
// kept now: where a time_t holds them past 2038 (Linux, Windows) the C
// library's (journal_clock.cpp), in a browser the page's own clock
// (journal_file_web.cpp), where the WebAssembly's 32-bit time_t would wrap.
int64_t JournalFileNow();
