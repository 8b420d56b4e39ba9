// The journal of kept rows: each row the user keeps, appended to a file as
// one line the moment it is kept. The file is opened once; each line goes
// out in one write, so that it lands whole even when several sessions append
// to the same file, and is synced at once, so that a signal or a crash
// afterwards loses nothing already kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// Reasons beside the errno values: the file is a terminal, where the lines
// would write over the picture; a FIFO that nothing reads; a line went out
// only in part, which sets no errno.
constexpr int kJournalIsTerminal = -1;
constexpr int kJournalNoReader = -3;
constexpr int kJournalShortWrite = -2;

// The numbers of one row, as the dialogue keeps them.
constexpr int kJournalRowSize = 6;
using JournalRow = int32_t[kJournalRowSize];

// Room for the longest line any values give: a date of 11 + 15 characters,
// "1-" and a range of 11, six numbers of 11, five spaces, two tabs and the
// newline make 113.
constexpr int kJournalLineMax = 128;

// The local date and time at utc seconds since 1970, for a row's stamp;
// false where it cannot be told.
using JournalLocalTime = bool (*)(int64_t utc, tm* local);

// Opens path for appending as the journal of kept rows, creating it (mode
// 0666 less the umask) when missing, on a descriptor above standard error;
// closes a journal already open first. Never blocks: a FIFO without a
// reader is refused at once. Returns 0, or the reason it cannot be used,
// with nothing left open: an errno value (ENOENT, EACCES, EISDIR, ...),
// kJournalIsTerminal or kJournalNoReader. The rows' stamps are localTime's
// (null: the C library's local time).
int JournalOpen(const char* path, JournalLocalTime localTime = nullptr);

// Closes the journal and forgets its count of rows not saved; later rows
// are kept without a journal, as they are when none was opened.
void JournalClose();

// Writes into line the journal line of a row kept at the local time when:
// the date and time as ISO 8601 to the second, a tab, the range as the
// picks window's title shows it ("1-" and range), a tab, the row's
// numbers separated by single spaces, and a newline. Returns its length.
int JournalFormatLine(char (&line)[kJournalLineMax], const tm& when, int32_t range, const JournalRow& numbers);

// Appends the line of a row kept now (the local time JournalOpen was given) with one
// write, then syncs it to disk. Does nothing when no journal is open. A row
// whose line could not be written whole, or could not be synced on a file
// that supports syncing, counts as not saved; the dialogue is not told.
// No line runs on from another: the part of a line written short is cut
// off again, and where the file may end inside a line (so it was found at
// open, or a part could not be cut), the next line starts with a newline.
void JournalKeep(int32_t range, const JournalRow& numbers);

// Kept rows not saved since the journal was opened, a row whose line the
// platform stores after the frame (the browser) counted from then on.
int JournalUnsaved();
// Why the first of them was not saved: an errno value or
// kJournalShortWrite; 0 while every row was saved.
int JournalError();
