// The system calls the terminal layer makes, reached through function
// pointers so that tests can inject EINTR, short writes and failures.
// Each call that EINTR can cut short is made again after it.
#pragma once

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>

#include <cstddef>

struct SysCalls {
  ssize_t (*read)(int fd, void* buffer, size_t size);
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*poll)(pollfd* fds, nfds_t count, int timeoutMs);
  int (*tcgetattr)(int fd, termios* settings);
  int (*tcsetattr)(int fd, int action, const termios* settings);
  int (*tcflush)(int fd, int queue);
  int (*isatty)(int fd);
  int (*ioctl)(int fd, unsigned long request, void* argument);
  int (*fileFlags)(int fd);                // fcntl F_GETFL
  int (*setFileFlags)(int fd, int flags);  // fcntl F_SETFL
  int (*fstat)(int fd, struct stat* status);
};

// The calls of the system itself.
SysCalls SysRealCalls();

// Puts calls in place of the ones in use (the real ones unless a test has
// put its own) and returns those.
SysCalls SysSetCalls(const SysCalls& calls);

// SysWriteAll's results besides 0 (all written) and -1 (failed).
constexpr int kSysWriteCut = 1;

// Writes all size bytes of data to fd, carrying on after EINTR and partial
// writes. Returns kSysWriteCut, the rest unwritten, when fd takes no more
// without waiting (EAGAIN, a descriptor made non-blocking); 0; or -1 with
// errno set when the descriptor fails or stops taking bytes.
int SysWriteAll(int fd, const void* data, size_t size);

// Reads up to size bytes. Returns what read returns: the byte count, 0 at
// end of input, -1 with errno.
ssize_t SysRead(int fd, void* buffer, size_t size);

// The other calls through the seam, as the system makes them.
int SysPoll(pollfd* fds, nfds_t count, int timeoutMs);
int SysGetAttributes(int fd, termios* settings);
int SysSetAttributes(int fd, int action, const termios* settings);
int SysFlushQueue(int fd, int queue);
bool SysIsTerminal(int fd);
// The terminal's size (TIOCGWINSZ).
int SysWindowSize(int fd, winsize* size);
// The terminal's foreground process group (TIOCGPGRP), as tcgetpgrp; -1
// when it cannot be read.
pid_t SysForegroundGroup(int fd);
// The descriptor's file status flags (F_GETFL), or -1.
int SysFileFlags(int fd);
// Sets them (F_SETFL): 0, or -1.
int SysSetFileFlags(int fd, int flags);
int SysFileStatus(int fd, struct stat* status);
