// The clock of a row's stamp where a time_t holds the seconds past 2038:
// the C library's.
#include <ctime>

#include "journal_file.h"

int64_t JournalFileNow() { return static_cast<int64_t>(time(nullptr)); }
