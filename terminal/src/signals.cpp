// The self-pipe and the signal handlers.
#include "signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

int selfPipe[2] = {-1, -1};  // [0] polled by the key source, [1] written by handlers
void (*crashHook)() = nullptr;
volatile sig_atomic_t recorded = 0;  // a byte is on the pipe that SigTake has not seen

constexpr int kRecorded[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kCrashes[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void RecordSignal(int number) {
  int savedErrno = errno;
  recorded = 1;
  unsigned char byte = static_cast<unsigned char>(number);
  // A full pipe already holds plenty to act on: dropping this one is fine.
  ssize_t ignored = write(selfPipe[1], &byte, 1);
  (void)ignored;
  errno = savedErrno;
}

void CrashSignal(int number) {
  if (crashHook) crashHook();
  // SA_RESETHAND has put the default action back: let it happen.
  raise(number);
}

int Install(int number, void (*handler)(int), unsigned flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = static_cast<int>(flags);  // SA_RESETHAND is the sign bit
  sigemptyset(&action.sa_mask);
  return sigaction(number, &action, nullptr);
}

// Moves fd above the standard descriptors: with standard input closed, the
// pipe would otherwise take its place and be read as keys.
int AboveStandard(int fd) {
  if (fd > STDERR_FILENO) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

// Non-blocking, so that a full pipe never stops a handler and an empty one
// never stops SigTake; closed on exec. A descriptor moved above the
// standard ones keeps both: they belong to the pipe's open file, and the
// move asks for close-on-exec again.
int MakeSelfPipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  for (int i = 0; i < 2; ++i) {
    int fd = AboveStandard(fds[i]);
    if (fd < 0) return -1;
    selfPipe[i] = fd;
  }
  return 0;
}

// A stack of its own for the crash handler: a SIGSEGV from a stack that
// overflowed leaves no room on that stack to restore the terminal.
int UseCrashStack() {
  static char crashStack[64 * 1024];
  stack_t stack = {};
  stack.ss_sp = crashStack;
  stack.ss_size = sizeof crashStack;
  return sigaltstack(&stack, nullptr);
}

}  // namespace

int SigStart(void (*crashRestore)()) {
  crashHook = crashRestore;
  if (selfPipe[0] < 0 && MakeSelfPipe() != 0) return -1;
  if (UseCrashStack() != 0) return -1;
  // SA_RESTART: the handlers record and return; nothing needs interrupting.
  for (int number : kRecorded)
    if (Install(number, RecordSignal, SA_RESTART) != 0) return -1;
  for (int number : kCrashes)
    if (Install(number, CrashSignal, SA_RESETHAND | SA_NODEFER | SA_ONSTACK) != 0) return -1;
  // The run's only pipe is a --save FIFO: a reader that went away then
  // costs rows, which are reported, rather than ending the program with the
  // terminal still raw.
  return Install(SIGPIPE, SIG_IGN, 0);
}

int SigPollFd() { return selfPipe[0]; }

int SigTake() {
  unsigned char byte;
  if (selfPipe[0] < 0) return 0;
  // Cleared before the read: a signal that comes meanwhile sets it again.
  recorded = 0;
  for (;;) {
    ssize_t got = read(selfPipe[0], &byte, 1);
    if (got == 1) {
      recorded = 1;  // more may follow it on the pipe
      return byte;
    }
    if (got < 0 && errno == EINTR) continue;
    return 0;
  }
}

bool SigPending() { return recorded != 0; }

void SigDieBy(int number) {
  Install(number, SIG_DFL, 0);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(number);
}

void SigStopSelf() {
  Install(SIGTSTP, SIG_DFL, 0);
  raise(SIGTSTP);  // stops here until SIGCONT
  Install(SIGTSTP, RecordSignal, SA_RESTART);
}

void SigIgnoringTtou(void (*action)()) {
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &previous);
  action();
  sigaction(SIGTTOU, &previous, nullptr);
}
