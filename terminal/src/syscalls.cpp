// The system-call seam and the loops built on it.
#include "syscalls.h"

#include <unistd.h>

#include <cerrno>

#include "posix.h"

namespace {

int Ioctl(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }

SysCalls sysCalls = SysRealCalls();

}  // namespace

SysCalls SysRealCalls() {
  return SysCalls{::read, ::write, ::poll, ::tcgetattr, ::tcsetattr, ::tcflush, ::isatty, Ioctl};
}

SysCalls SysSetCalls(const SysCalls& calls) {
  SysCalls previous = sysCalls;
  sysCalls = calls;
  return previous;
}

int SysPoll(pollfd* fds, nfds_t count, int timeoutMs) {
  return SysRetry([&] { return sysCalls.poll(fds, count, timeoutMs); });
}

int SysGetAttributes(int fd, termios* settings) {
  return SysRetry([&] { return sysCalls.tcgetattr(fd, settings); });
}

int SysSetAttributes(int fd, int action, const termios* settings) {
  return SysRetry([&] { return sysCalls.tcsetattr(fd, action, settings); });
}

int SysFlushQueue(int fd, int queue) {
  return SysRetry([&] { return sysCalls.tcflush(fd, queue); });
}

// isatty has no EINTR: it fails with ENOTTY or EBADF only.
bool SysIsTerminal(int fd) { return sysCalls.isatty(fd) == 1; }

int SysWindowSize(int fd, winsize* size) {
  return SysRetry([&] { return sysCalls.ioctl(fd, TIOCGWINSZ, size); });
}

pid_t SysForegroundGroup(int fd) {
  pid_t group = -1;
  return SysRetry([&] { return sysCalls.ioctl(fd, TIOCGPGRP, &group); }) == 0 ? group : -1;
}

int SysWriteAll(int fd, const void* data, size_t size, const SysWake* wake) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = SysRetry([&] { return sysCalls.write(fd, next, size); });
    if (written > 0) {
      next += written;
      size -= static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (wake == nullptr) return kSysWriteCut;
      // The terminal's room, or a signal: whichever comes first.
      pollfd fds[2] = {{fd, POLLOUT, 0}, {wake->fd, POLLIN, 0}};
      if (SysPoll(fds, 2, -1) < 0) return -1;
      if ((fds[1].revents & POLLIN) && wake->giveUp()) return kSysWriteCut;
      continue;
    }
    // Zero bytes taken would loop for ever; report it as an I/O error.
    if (written == 0) errno = EIO;
    return -1;
  }
  return 0;
}

ssize_t SysRead(int fd, void* buffer, size_t size) {
  return SysRetry([&] { return sysCalls.read(fd, buffer, size); });
}
