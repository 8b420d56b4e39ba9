// The self-pipe and the signal handlers.
#include "signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "posix.h"

namespace {

int selfPipe[2] = {-1, -1};  // [0] polled by the key source, [1] written by handlers
void (*crashHook)() = nullptr;
void (*endingHook)() = nullptr;
volatile sig_atomic_t recorded = 0;  // a byte is on the pipe that Collect has not read

constexpr int kRecorded[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kCrashes[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// The signals read off the pipe and not yet taken, each once, in the order
// they came: at most every recorded signal.
int waiting[std::size(kRecorded)];
int waitingCount = 0;

void RecordSignal(int number) {
  int savedErrno = errno;
  if (endingHook && SigEndsRun(number)) endingHook();
  recorded = 1;
  unsigned char byte = static_cast<unsigned char>(number);
  // A full pipe already holds plenty to act on: dropping this one is fine.
  ssize_t ignored = write(selfPipe[1], &byte, 1);
  (void)ignored;
  errno = savedErrno;
}

// Puts number at the end of the waiting list, unless it waits already.
void AddWaiting(int number) {
  for (int i = 0; i < waitingCount; ++i)
    if (waiting[i] == number) return;
  if (waitingCount < static_cast<int>(std::size(waiting))) waiting[waitingCount++] = number;
}

// Moves what the handlers put on the pipe to the waiting list. Only when
// one has run since: the handlers run on this thread, so the flag and the
// pipe agree whenever this looks.
void Collect() {
  if (!recorded || selfPipe[0] < 0) return;
  // Cleared before the read: a signal that comes meanwhile sets it again.
  recorded = 0;
  unsigned char bytes[64];
  for (;;) {
    ssize_t got = PosixRetry([&] { return read(selfPipe[0], bytes, sizeof bytes); });
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i) AddWaiting(bytes[i]);
  }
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

// Non-blocking, so that a full pipe never stops a handler and an empty one
// never stops Collect; closed on exec. A descriptor moved above the
// standard ones keeps both: they belong to the pipe's open file, and the
// move asks for close-on-exec again.
int MakeSelfPipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  for (int i = 0; i < 2; ++i) {
    int fd = PosixAboveStandard(fds[i]);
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

int SigStart(void (*crashRestore)(), void (*runEnding)()) {
  crashHook = crashRestore;
  endingHook = runEnding;
  if (selfPipe[0] < 0 && MakeSelfPipe() != 0) return -1;
  if (UseCrashStack() != 0) return -1;
  // SA_RESTART: the handlers record and return; the program waits in polls
  // beside the self-pipe, which a recorded signal wakes, and in writes to
  // the terminal, which a signal that ends the run cuts short (runEnding).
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

bool SigEndsRun(int number) { return number == SIGINT || number == SIGTERM || number == SIGHUP || number == SIGQUIT; }

int SigEnding() {
  Collect();
  for (int i = 0; i < waitingCount; ++i)
    if (SigEndsRun(waiting[i])) return waiting[i];
  return 0;
}

int SigTake() {
  int ending = SigEnding();
  if (waitingCount == 0) return 0;
  int taken = 0;
  if (ending != 0)
    while (waiting[taken] != ending) ++taken;
  int number = waiting[taken];
  for (int i = taken + 1; i < waitingCount; ++i) waiting[i - 1] = waiting[i];
  --waitingCount;
  return number;
}

bool SigPending() { return recorded != 0 || waitingCount > 0; }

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
