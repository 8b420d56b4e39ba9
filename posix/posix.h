// What the layers that make POSIX system calls share: the program's one
// retry on EINTR, and a descriptor of the program's own kept off the
// standard numbers.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

// Makes call() until it does not fail with EINTR (a negative result with
// errno EINTR), and returns its last result.
template <typename Call>
auto PosixRetry(Call call) -> decltype(call()) {
  for (;;) {
    auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

// Moves fd above the standard descriptors (closing fd), closed on exec:
// started with one of them closed, a descriptor of the program's own would
// take its number, and what is meant for that one would reach it. Returns
// the descriptor, or -1 with errno.
inline int PosixAboveStandard(int fd) {
  if (fd > STDERR_FILENO) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  int error = errno;
  close(fd);
  errno = error;
  return moved;
}
