// The system-call seam and the loops built on it.
#include "syscalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "posix.h"

namespace {

// ioctl and fcntl take variable arguments, so their own addresses don't fit the table's pointer
// types; these wrappers fix the arguments.
int Ioctl(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }
int FileFlags(int fd) { return ::fcntl(fd, F_GETFL); }
int SetFileFlags(int fd, int flags) { return ::fcntl(fd, F_SETFL, flags); }

// Filled by a call during static initialisation: a Sys function used from another file's static
// initialiser could still find null pointers here.
SysCalls sysCalls = SysRealCalls();

}  // namespace

SysCalls SysRealCalls() {
  return SysCalls{.read = ::read,
                  .write = ::write,
                  .poll = ::poll,
                  .tcgetattr = ::tcgetattr,
                  .tcsetattr = ::tcsetattr,
                  .tcflush = ::tcflush,
                  .isatty = ::isatty,
                  .ioctl = Ioctl,
                  .fileFlags = FileFlags,
                  .setFileFlags = SetFileFlags,
                  .fstat = ::fstat};
}

// Passing the returned table back in undoes the swap. Nothing locks the table, so no other thread
// may be calling through it meanwhile.
SysCalls SysSetCalls(const SysCalls& calls) {
  SysCalls previous = sysCalls;
  sysCalls = calls;
  return previous;
}

// Each retry waits the whole timeoutMs again: 1000 ms interrupted after 900 can last 1900. A
// recorded signal doesn't prolong PortWait's poll so, as its byte makes the self-pipe readable.
int SysPoll(pollfd* fds, nfds_t count, int timeoutMs) {
  return PosixRetry([&] { return sysCalls.poll(fds, count, timeoutMs); });
}

int SysGetAttributes(int fd, termios* settings) {
  return PosixRetry([&] { return sysCalls.tcgetattr(fd, settings); });
}

int SysSetAttributes(int fd, int action, const termios* settings) {
  return PosixRetry([&] { return sysCalls.tcsetattr(fd, action, settings); });
}

int SysFlushQueue(int fd, int queue) {
  return PosixRetry([&] { return sysCalls.tcflush(fd, queue); });
}

// isatty has no EINTR: it fails with ENOTTY or EBADF only.
bool SysIsTerminal(int fd) { return sysCalls.isatty(fd) == 1; }

int SysWindowSize(int fd, winsize* size) {
  return PosixRetry([&] { return sysCalls.ioctl(fd, TIOCGWINSZ, size); });
}

pid_t SysForegroundGroup(int fd) {
  pid_t group = -1;
  return PosixRetry([&] { return sysCalls.ioctl(fd, TIOCGPGRP, &group); }) == 0 ? group : -1;
}

int SysFileFlags(int fd) {
  return PosixRetry([&] { return sysCalls.fileFlags(fd); });
}

int SysSetFileFlags(int fd, int flags) {
  return PosixRetry([&] { return sysCalls.setFileFlags(fd, flags); });
}

int SysFileStatus(int fd, struct stat* status) { return sysCalls.fstat(fd, status); }

int SysWriteAll(int fd, const void* data, size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = PosixRetry([&] { return sysCalls.write(fd, next, size); });
    if (written > 0) {
      // With 10 bytes left and 4 taken, next moves on by 4 and the loop writes the other 6.
      next += written;
      size -= static_cast<size_t>(written);
      continue;
    }
    // How much went out is not reported, so a caller can't resume: PutSettingsBack sends its bytes
    // again from the start, and PortDraw invalidates the front.
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kSysWriteCut;
    // Zero bytes taken would loop for ever; report it as an I/O error.
    if (written == 0) errno = EIO;
    return -1;
  }
  return 0;
}

ssize_t SysRead(int fd, void* buffer, size_t size) {
  return PosixRetry([&] { return sysCalls.read(fd, buffer, size); });
}
