// The journal where the platform has no file calls for it (Windows): no
// journal can be opened, so --save is refused before anything is drawn and
// every row is kept without one.
#include <cerrno>

#include "journal.h"

JournalCalls journalCalls = {nullptr, nullptr};

int JournalOpen(const char*) { return ENOSYS; }

void JournalClose() {}

void JournalKeep(int32_t, const PickRow&) {}

int JournalUnsaved() { return 0; }

int JournalError() { return 0; }
