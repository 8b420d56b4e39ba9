// The system calls the terminal layer makes, reached through function
// pointers so that tests can inject EINTR, short writes and failures.
#pragma once

#include <poll.h>
#include <sys/types.h>
#include <termios.h>

#include <cstddef>

struct SysCalls {
  ssize_t (*read)(int fd, void* buffer, size_t size);
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*poll)(pollfd* fds, nfds_t count, int timeoutMs);
  int (*tcsetattr)(int fd, int action, const termios* settings);
};

// Puts calls in place of the ones in use (the real ones unless a test has
// put its own) and returns those.
SysCalls SysSetCalls(const SysCalls& calls);

// Writes all size bytes of data to fd, carrying on after EINTR, partial
// writes and EAGAIN (waiting until fd takes more). Returns 0, or -1 with
// errno set when the descriptor fails or stops taking bytes.
int SysWriteAll(int fd, const void* data, size_t size);

// Reads up to size bytes, retrying on EINTR. Returns what read returns
// otherwise: the byte count, 0 at end of input, -1 with errno.
ssize_t SysRead(int fd, void* buffer, size_t size);

// poll and tcsetattr through the seam, as the system calls them.
int SysPoll(pollfd* fds, nfds_t count, int timeoutMs);
int SysSetAttributes(int fd, int action, const termios* settings);
