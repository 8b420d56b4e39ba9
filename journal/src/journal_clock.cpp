// The date of a row kept now where a time_t holds the seconds past 2038:
// the C library's clock in its local time.
#include "journal_file.h"

bool JournalFileNow(tm* local) {
  time_t now = time(nullptr);
  return localtime_r(&now, local) != nullptr;
}
