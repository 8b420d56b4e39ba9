// The system calls a kept row costs, replaceable so that tests can inject
// failures, short writes and interruptions.
#pragma once

#include <sys/types.h>

#include <cstddef>

struct JournalCalls {
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
  int (*truncate)(int fd, off_t length);
};

// Puts calls in place of the ones in use (the system's unless a test has put
// its own) and returns those.
JournalCalls JournalSetCalls(const JournalCalls& calls);
