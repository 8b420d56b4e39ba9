// The system-call seam and the retry loops built on it.
#include "syscalls.h"

#include <unistd.h>

#include <cerrno>

namespace {

SysCalls sysCalls = {::read, ::write, ::poll, ::tcsetattr};

}  // namespace

SysCalls SysSetCalls(const SysCalls& calls) {
  SysCalls previous = sysCalls;
  sysCalls = calls;
  return previous;
}

int SysPoll(pollfd* fds, nfds_t count, int timeoutMs) { return sysCalls.poll(fds, count, timeoutMs); }

int SysSetAttributes(int fd, int action, const termios* settings) { return sysCalls.tcsetattr(fd, action, settings); }

int SysWriteAll(int fd, const void* data, size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = sysCalls.write(fd, next, size);
    if (written > 0) {
      next += written;
      size -= static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor left non-blocking by someone else: wait until it drains.
      pollfd out = {fd, POLLOUT, 0};
      if (sysCalls.poll(&out, 1, -1) < 0 && errno != EINTR) return -1;
      continue;
    }
    // Zero bytes taken would loop for ever; report it as an I/O error.
    if (written == 0) errno = EIO;
    return -1;
  }
  return 0;
}

ssize_t SysRead(int fd, void* buffer, size_t size) {
  for (;;) {
    ssize_t got = sysCalls.read(fd, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}
