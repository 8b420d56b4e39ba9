// The terminal layer on a real pseudo-terminal, each case in a child
// process: start-up checks, raw mode, keys from standard input, the ways
// out and what they leave behind.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "backend.h"
#include "backend_port.h"
#include "device.h"
#include "syscalls.h"
#include "terminfo.h"

namespace {

using ::testing::EndsWith;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr char kRestore[] = "\x1b[m";

struct Pty {
  int master;
  int slave;
};

Pty OpenPty(int columns, int rows) {
  Pty pty{-1, -1};
  winsize size = {static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  EXPECT_EQ(openpty(&pty.master, &pty.slave, nullptr, nullptr, &size), 0);
  fcntl(pty.master, F_SETFL, fcntl(pty.master, F_GETFL) | O_NONBLOCK);
  return pty;
}

// What the program wrote to the terminal.
std::string Drain(int master) {
  std::string shown;
  char buffer[4096];
  ssize_t got;
  while ((got = read(master, buffer, sizeof buffer)) > 0) shown.append(buffer, static_cast<size_t>(got));
  return shown;
}

// The pty's other end, in the child as in the parent: what the child types
// there arrives on its standard input as a person's keys would.
int keyboard = -1;

// In the child: keys typed at the terminal. Typed once raw mode is set, so
// that the terminal neither echoes nor holds them for a line.
void Type(const char* keys) {
  ssize_t written = write(keyboard, keys, std::strlen(keys));
  (void)written;
}

// In the child: the terminal on standard input and output, and the child's
// controlling terminal, so that Ctrl-C typed there is a signal. TERM unset,
// for the built-in dialect whose bytes these cases check.
void Attach(int terminal) {
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("TERM");
  setsid();
  ioctl(terminal, TIOCSCTTY, 0);
  dup2(terminal, STDOUT_FILENO);
  dup2(terminal, STDIN_FILENO);
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

bool ReadsKey(int charCode, int scanCode) {
  DeviceKey key{};
  return DevKbdCharIn(&key) == 0 && key.charCode == charCode && key.scanCode == scanCode;
}

// Every other read is interrupted first.
ssize_t InterruptedRead(int fd, void* buffer, size_t size) {
  static bool interrupt = false;
  interrupt = !interrupt;
  if (interrupt) {
    errno = EINTR;
    return -1;
  }
  return ::read(fd, buffer, size);
}

ssize_t BrokenRead(int, void*, size_t) {
  errno = EBADF;
  return -1;
}

// A terminal that has hung up: input is always ready, and reading it fails
// with EIO.
ssize_t HungUpRead(int, void*, size_t) {
  errno = EIO;
  return -1;
}
int HungUpPoll(pollfd* fds, nfds_t, int) {
  fds[0].revents = POLLHUP;
  return 1;
}

// One end of a fresh pipe.
int PipeEnd(int end) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  return fds[end];
}

// In the child: one system call replaced for the rest of its life.
template <typename Call>
void Replace(Call SysCalls::*call, Call replacement) {
  SysCalls calls = SysSetCalls(SysCalls{});
  calls.*call = replacement;
  SysSetCalls(calls);
}

// What a child run on a pty left: what it wrote to the terminal, whether
// the terminal's settings afterwards are those from before, and whether
// the description the child's standard output shared with us blocks as
// before (a shell's would).
struct PtyRun {
  std::string shown;
  bool settingsKept;
  bool blocks;
};

// Runs child (which must end the process) on a fresh pty of columns x rows,
// expecting its end to match ends and its standard error the regular
// expression message.
template <typename Child, typename Ends>
PtyRun RunOnPty(int columns, int rows, Child child, Ends ends, const std::string& message = "") {
  Pty pty = OpenPty(columns, rows);
  keyboard = pty.master;
  termios before;
  tcgetattr(pty.slave, &before);
  EXPECT_EXIT(
      {
        Attach(pty.slave);
        child();
      },
      ends, message);
  termios after;
  tcgetattr(pty.slave, &after);
  PtyRun run{Drain(pty.master), SameSettings(before, after), (fcntl(pty.slave, F_GETFL) & O_NONBLOCK) == 0};
  close(pty.master);
  close(pty.slave);
  return run;
}

class TerminalSession : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_F(TerminalSession, KeysArriveDecodedAndAHangUpEndsWithTheTerminalRestored) {
  PtyRun run = RunOnPty(
      80, 25,
      [] {
        Replace(&SysCalls::read, InterruptedRead);
        if (BackendStart(nullptr) != 0) std::_Exit(10);
        Type("a\r\x7f\x1b[A\x1b[1;5D\x1bOP\xc3\xa9\x1bq\xe2\x82\xac");
        termios raw;
        tcgetattr(STDOUT_FILENO, &raw);
        if (raw.c_lflag & (ECHO | ICANON) || !(raw.c_lflag & ISIG) || raw.c_iflag & (ICRNL | IXON)) std::_Exit(11);
        if (DevScreen().columns != 80 || DevScreen().rows != 25 || DevScreen().cellsReadable) std::_Exit(12);
        if (!ReadsKey('a', 0) || !ReadsKey(13, 0) || !ReadsKey(8, 0) || !ReadsKey(0, 0x48) || !ReadsKey(0, 0x73) ||
            !ReadsKey(0, 0x3B) || !ReadsKey(0x82, 0) || !ReadsKey(0, 0x10) || !ReadsKey('?', 0))
          std::_Exit(13);
        Replace(&SysCalls::read, HungUpRead);
        Replace(&SysCalls::poll, HungUpPoll);
        DeviceKey key;
        DevKbdCharIn(&key);  // the hang-up: the program ends here
        std::_Exit(14);
      },
      ExitedWithCode(1));
  EXPECT_TRUE(run.settingsKept);
  EXPECT_THAT(run.shown, StartsWith("\x1b[H\x1b[0;37;40m  "));
  EXPECT_THAT(run.shown, EndsWith(kRestore));
  EXPECT_EQ(run.shown.find("\x1b[2J"), std::string::npos);
}

// Ended by a signal, the program dies by it once the terminal is restored,
// so that a calling shell or loop sees the signal and stops too.
TEST_F(TerminalSession, SignalsEndTheRunByThemselvesWithTheTerminalRestored) {
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(number);
    PtyRun run = RunOnPty(
        80, 25,
        [number] {
          if (BackendStart(nullptr) != 0) std::_Exit(10);
          raise(number);  // only recorded: acted on in the key read
          DeviceKey key;
          DevKbdCharIn(&key);
          std::_Exit(11);
        },
        ::testing::KilledBySignal(number));
    EXPECT_TRUE(run.settingsKept);
    EXPECT_TRUE(run.blocks) << "standard output left non-blocking";
    EXPECT_THAT(run.shown, EndsWith(kRestore));
  }
}

// In the child: the terminal's output queue filled until it takes no more,
// as when nobody reads the terminal (a frozen window, a stalled link).
// The pty moves some of the queue on to its other side a moment later, so
// the filling goes on until a pause has freed no room.
void FillTheTerminal() {
  int fd = open(ttyname(STDOUT_FILENO), O_WRONLY | O_NOCTTY | O_NONBLOCK);
  char filler[4096];
  std::memset(filler, 'x', sizeof filler);
  for (bool took = true; took; usleep(20 * 1000)) {
    took = false;
    while (write(fd, filler, sizeof filler) > 0) took = true;
  }
  close(fd);
}

// In the child: signal number sent to it from outside in 100 ms.
void SignalSoon(int number) {
  pid_t self = getpid();
  if (fork() == 0) {
    usleep(100 * 1000);
    kill(self, number);
    std::_Exit(0);
  }
}

// A signal while the terminal takes nothing: the frame waiting for it is
// given up and the run ends by the signal at once, the settings back and
// the restore in the terminal's queue in place of the frame's rest.
TEST_F(TerminalSession, ASignalEndsTheRunWhileTheTerminalTakesNothing) {
  PtyRun run = RunOnPty(
      80, 25,
      [] {
        if (BackendStart(nullptr) != 0) std::_Exit(10);
        FillTheTerminal();
        SignalSoon(SIGTERM);
        alarm(5);  // dies by SIGALRM instead, should the write wait for ever
        DeviceKey key;
        DevKbdCharIn(&key);  // flushes the first frame, which cannot go out
        std::_Exit(11);
      },
      ::testing::KilledBySignal(SIGTERM));
  EXPECT_TRUE(run.settingsKept);
  EXPECT_TRUE(run.blocks) << "standard output left non-blocking";
  EXPECT_THAT(run.shown, EndsWith(kRestore));
}

// Continued after a stop we did not arrange, with the terminal's settings
// changed meanwhile (a shell that put its own back): raw mode again, so a
// key comes at once, not at the end of a line.
TEST_F(TerminalSession, ContinuedAfterAnOutsideStopTheTerminalIsRawAgain) {
  PtyRun run = RunOnPty(
      80, 25,
      [] {
        termios cooked;
        tcgetattr(STDOUT_FILENO, &cooked);
        if (BackendStart(nullptr) != 0) std::_Exit(10);
        tcsetattr(STDOUT_FILENO, TCSANOW, &cooked);
        raise(SIGCONT);
        alarm(5);  // a key held for the end of a line would never come
        Type("k");
        if (!ReadsKey('k', 0)) std::_Exit(11);
        termios now;
        tcgetattr(STDOUT_FILENO, &now);
        BackendRestore();
        std::_Exit(now.c_lflag & (ICANON | ECHO) ? 12 : 0);
      },
      ExitedWithCode(0));
  EXPECT_TRUE(run.settingsKept);
}

// A poll that finds input ready but not yet the signal that came with it,
// as happens when the keys wake it before the handler has run.
int PollBeforeTheHandler(pollfd* fds, nfds_t count, int timeoutMs) {
  int ready = ::poll(fds, count, timeoutMs);
  if (ready > 0 && fds[0].revents) fds[1].revents = 0;
  return ready;
}

// Ctrl-C typed with other keys, or a paste with a Ctrl-C in it: the signal
// goes first, and the keys of that read are not acted on.
TEST_F(TerminalSession, ASignalThatComesWithKeysGoesBeforeThem) {
  PtyRun run = RunOnPty(
      80, 25,
      [] {
        if (BackendStart(nullptr) != 0) std::_Exit(10);
        Replace(&SysCalls::poll, PollBeforeTheHandler);
        Type("\x03q");
        DeviceKey key;
        if (DevKbdCharIn(&key) == 0) std::_Exit(key.charCode == 'q' ? 11 : 12);
        std::_Exit(13);
      },
      ::testing::KilledBySignal(SIGINT));
  EXPECT_TRUE(run.settingsKept);
}

// Without a stack of its own, a handler for the SIGSEGV of an overflowed
// stack could not run at all, and the terminal would stay raw.
volatile char overflowSink;
volatile int overflowDepth = 1 << 30;  // far deeper than any stack
int Overflow(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  overflowSink = frame[0];
  if (depth == overflowDepth) return 0;
  return Overflow(depth + 1) + frame[1];
}

void RaiseSegv() { raise(SIGSEGV); }
void OverflowTheStack() { Overflow(0); }

TEST_F(TerminalSession, CrashRestoresTheTerminalThenTakesItsCourse) {
  for (void (*crash)() : {RaiseSegv, OverflowTheStack}) {
    SCOPED_TRACE(crash == RaiseSegv ? "raised SIGSEGV" : "stack overflow");
    PtyRun run = RunOnPty(
        80, 25,
        [crash] {
          if (BackendStart(nullptr) != 0) std::_Exit(10);
          crash();
          std::_Exit(11);
        },
        ::testing::KilledBySignal(SIGSEGV));
    EXPECT_TRUE(run.settingsKept);
    EXPECT_TRUE(run.blocks) << "standard output left non-blocking";
    EXPECT_THAT(run.shown, EndsWith(kRestore));
  }
}

// The terminal's size, as a person dragging its corner would change it.
void SetSize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(STDOUT_FILENO, TIOCSWINSZ, &size);
  raise(SIGWINCH);
}

// A poll that lets the world change while the program waits: at each call
// the next step is taken, then the real poll runs.
int ShrinkTypeAndGrowPoll(pollfd* fds, nfds_t count, int timeoutMs) {
  static int step = 0;
  switch (step++) {
    case 1: SetSize(60, 20); break;
    case 2: Type("Aqq\x1b[A"); break;  // ends the sequence begun before, then keys
    case 3: SetSize(80, 25); break;
    case 4: Type("z"); break;
  }
  return ::poll(fds, count, timeoutMs);
}

TEST_F(TerminalSession, SmallerTerminalShowsANoticeAndDropsKeysUntilItFitsAgain) {
  PtyRun run = RunOnPty(
      80, 25,
      [] {
        if (BackendStart(nullptr) != 0) std::_Exit(10);
        Type("x\x1b[");  // a sequence half-typed when the terminal shrinks
        Replace(&SysCalls::poll, ShrinkTypeAndGrowPoll);
        if (!ReadsKey('x', 0)) std::_Exit(11);  // the first frame is painted
        if (!ReadsKey('z', 0)) std::_Exit(12);  // nothing typed while it was small
        std::_Exit(0);
      },
      ExitedWithCode(0));
  const std::string& shown = run.shown;
  size_t notice = shown.find("pick6 needs 80 x 25; this terminal is 60 x 20");
  ASSERT_NE(notice, std::string::npos) << shown;
  EXPECT_EQ(shown.rfind("\x1b[m\x1b[H\x1b[2J", notice), notice - 10) << "the screen erased around the notice";
  size_t repaint = shown.find("\x1b[H\x1b[0;37;40m", notice);
  ASSERT_NE(repaint, std::string::npos) << "a full repaint once it fits";
  EXPECT_EQ(shown.size() - repaint, 3 + 10 + 80 * 25 + 24 * 2 + 3) << "every cell, then the cursor home";
}

TEST_F(TerminalSession, PersistentReadErrorsFailReadsThenEndTheProgram) {
  RunOnPty(
      80, 25,
      [] {
        if (BackendStart(nullptr) != 0) std::_Exit(10);
        Type("x");
        Replace(&SysCalls::read, BrokenRead);
        DeviceKey key;
        for (int i = 1; i < kBackendMaxFailedReads; ++i)
          if (DevKbdCharIn(&key) == 0) std::_Exit(11);
        DevKbdCharIn(&key);
        std::_Exit(12);
      },
      ExitedWithCode(1));
}

// A database that holds every name, each an xterm's entry, or an entry
// without cup; with or without xterm's meta mode.
bool fakeHasCup = true;
bool fakeHasMeta = false;
TermEntryLookup FakeFound(const char*) { return kTermEntryFound; }
int FakeNumber(const char* capability) { return std::strcmp(capability, "colors") == 0 ? 8 : -1; }
int FakeFlag(const char* capability) {
  return std::strcmp(capability, "bce") == 0 || std::strcmp(capability, "am") == 0;
}
const char* FakeString(const char* capability) {
  static const std::pair<const char*, const char*> kStrings[] = {
      {"cup", "\x1b[%i%p1%d;%p2%dH"},  {"clear", "\x1b[H\x1b[2J"}, {"ed", "\x1b[J"},      {"el", "\x1b[K"},
      {"ech", "\x1b[%p1%dX"},          {"rmam", "\x1b[?7l"},       {"smam", "\x1b[?7h"},  {"civis", "\x1b[?25l"},
      {"cnorm", "\x1b[?12l\x1b[?25h"}, {"sgr0", "\x1b(B\x1b[m"},   {"op", "\x1b[39;49m"}, {"setaf", "\x1b[3%p1%dm"},
      {"setab", "\x1b[4%p1%dm"}};
  if (!fakeHasCup && std::strcmp(capability, "cup") == 0) return nullptr;
  if (fakeHasMeta && std::strcmp(capability, "smm") == 0) return "\x1b[?1034h";
  for (auto [name, value] : kStrings)
    if (std::strcmp(capability, name) == 0) return value;
  return nullptr;
}
void FakeUnload() {}

// In the child: TERM names an entry of the fake database.
void UseFakeDatabase(bool hasCup, bool hasMeta = false) {
  setenv("TERM", "pick6-test", 1);
  fakeHasCup = hasCup;
  fakeHasMeta = hasMeta;
  TermSetEntryCalls(TermEntryCalls{FakeFound, FakeFlag, FakeNumber, FakeString, FakeUnload});
}

TEST_F(TerminalSession, TheDescriptionShapesTheOutputAndTheRestore) {
  for (bool crash : {false, true}) {
    SCOPED_TRACE(crash ? "crash" : "end of input");
    PtyRun run = RunOnPty(
        80, 25,
        [crash] {
          UseFakeDatabase(true);
          if (BackendStart(nullptr) != 0) std::_Exit(10);
          Type("x");
          if (!ReadsKey('x', 0)) std::_Exit(11);
          if (crash) raise(SIGSEGV);
          BackendRestore();
          std::_Exit(12);
        },
        [crash](int status) {
          return crash ? ::testing::KilledBySignal(SIGSEGV)(status) : ExitedWithCode(12)(status);
        });
    // A blank grid: autowrap off, one erase in its colours, the cursor shown.
    EXPECT_THAT(run.shown, StartsWith("\x1b[?7l\x1b(B\x1b[0;37;40m\x1b[H\x1b[2J\x1b[?12l\x1b[?25h"));
    // sgr0 gives the default colours already; the cursor is known to be
    // shown only after a whole frame.
    EXPECT_THAT(run.shown, EndsWith(crash ? "\x1b(B\x1b[m\x1b[?12l\x1b[?25h\x1b[?7h" : "\x1b(B\x1b[m\x1b[?7h"));
  }
}

// The times text occurs in shown.
int Count(const std::string& shown, const std::string& text) {
  int count = 0;
  for (size_t at = shown.find(text); at != std::string::npos; at = shown.find(text, at + 1)) ++count;
  return count;
}

// In the child: the terminal hangs up, which the next key read ends the
// run at.
[[noreturn]] void HangUp() {
  Replace(&SysCalls::read, HungUpRead);
  Replace(&SysCalls::poll, HungUpPoll);
  DeviceKey key;
  DevKbdCharIn(&key);
  std::_Exit(14);
}

// A poll that types y at its first call: after the return from a stop,
// whose restore drops what was typed before.
int TypeOncePoll(pollfd* fds, nfds_t count, int timeoutMs) {
  static bool typed = false;
  if (!typed) Type("y");
  typed = true;
  return ::poll(fds, count, timeoutMs);
}

// In the child: a key read, typed once the loop waits again (after a stop,
// whose restore drops what was typed before), then the hang-up.
[[noreturn]] void AKeyThenHangUp() {
  Replace(&SysCalls::poll, TypeOncePoll);
  if (!ReadsKey('y', 0)) std::_Exit(15);
  HangUp();
}

// On a terminal that takes xterm's private modes, Alt sends Escape for the
// run: the terminal's own setting saved and the run's set with the first
// frame, and the saved one put back after the restore on every way out;
// after Ctrl-Z saved again, after a stop from outside only set again.
TEST_F(TerminalSession, AltSendsEscapeForTheRunAndTheTerminalsOwnComesBackOnEveryWayOut) {
  constexpr char kAsk[] = "\x1b[?1036s\x1b[?1036h";
  constexpr char kBack[] = "\x1b[?1036r";
  struct Way {
    const char* name;
    int raised;  // the signal raised first, or 0
    void (*then)();
    std::function<bool(int)> ends;
    int asks;  // the terminal's own setting saved, and given back, so often
    int sets;  // the run's set so often
  } ways[] = {
      {"end of input", 0, HangUp, ExitedWithCode(1), 1, 1},
      {"restored, as by Q", 0,
       [] {
         BackendRestore();
         std::_Exit(12);
       },
       ExitedWithCode(12), 1, 1},
      {"SIGINT", SIGINT, HangUp, ::testing::KilledBySignal(SIGINT), 1, 1},
      {"SIGTERM", SIGTERM, HangUp, ::testing::KilledBySignal(SIGTERM), 1, 1},
      {"SIGHUP", SIGHUP, HangUp, ::testing::KilledBySignal(SIGHUP), 1, 1},
      {"SIGQUIT", SIGQUIT, HangUp, ::testing::KilledBySignal(SIGQUIT), 1, 1},
      {"a crash", SIGSEGV, HangUp, ::testing::KilledBySignal(SIGSEGV), 1, 1},
      // The child's process group is orphaned: the stop itself is
      // discarded, the way there and back taken.
      {"Ctrl-Z and fg", SIGTSTP, AKeyThenHangUp, ExitedWithCode(1), 2, 2},
      {"a stop from outside, continued", SIGCONT, AKeyThenHangUp, ExitedWithCode(1), 1, 2},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    PtyRun run = RunOnPty(
        80, 25,
        [&way] {
          UseFakeDatabase(true, true);
          alarm(10);  // dies by SIGALRM rather than wait for ever
          if (BackendStart(nullptr) != 0) std::_Exit(10);
          Type("x");
          if (!ReadsKey('x', 0)) std::_Exit(11);
          if (way.raised) raise(way.raised);
          way.then();
        },
        way.ends);
    EXPECT_TRUE(run.settingsKept);
    EXPECT_TRUE(run.blocks) << "standard output left non-blocking";
    EXPECT_THAT(run.shown, StartsWith(kAsk));
    EXPECT_THAT(run.shown, EndsWith(std::string("\x1b[?7h") + kBack)) << "given back after the restore";
    EXPECT_EQ(Count(run.shown, "\x1b[?1036s"), way.asks);
    EXPECT_EQ(Count(run.shown, kBack), way.asks);
    EXPECT_EQ(Count(run.shown, "\x1b[?1036h"), way.sets);
  }
}

int RefusingTcsetattr(int, int, const termios*) {
  errno = EINVAL;
  return -1;
}

TEST_F(TerminalSession, RefusesWhatIsNoUsableTerminal) {
  struct Case {
    const char* name;
    int columns, rows;
    bool settingsRefused;
    const char* message;
    bool noCursorPlacement = false;
  } cases[] = {
      {"too narrow", 79, 25, false, "pick6: needs a terminal of at least 80 x 25, this one is 79 x 25\n"},
      {"too short", 80, 24, false, "pick6: needs a terminal of at least 80 x 25, this one is 80 x 24\n"},
      {"raw mode refused", 80, 25, true, "pick6: cannot set the terminal to raw mode\n"},
      {"no cursor placement", 80, 25, false, "pick6: this terminal \\(TERM=pick6-test\\) cannot place the cursor\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyRun run = RunOnPty(
        c.columns, c.rows,
        [&c] {
          if (c.settingsRefused) Replace(&SysCalls::tcsetattr, RefusingTcsetattr);
          if (c.noCursorPlacement) UseFakeDatabase(false);
          std::_Exit(BackendStart(nullptr));
        },
        ExitedWithCode(2), std::string("^") + c.message + "$");
    EXPECT_EQ(run.shown, "") << "nothing written to the screen";
    EXPECT_TRUE(run.settingsKept);
  }
}

// In the child: pick6's start on output and input (-1: closed; -2: the
// terminal itself; -3: the terminal opened for writing only), ending the
// child with its result.
[[noreturn]] void StartWith(int output, int input, const Pty& pty) {
  if (output == -2) output = pty.slave;
  if (input == -3) input = open(ptsname(pty.master), O_WRONLY | O_NOCTTY);
  dup2(output, STDOUT_FILENO);
  if (input >= 0)
    dup2(input, STDIN_FILENO);
  else
    close(STDIN_FILENO);
  std::_Exit(BackendStart(nullptr));
}

// Standard output or input that is no terminal: the output of a script, or
// keys nobody types. Nothing is written; a closed standard input is refused
// too, so the self-pipe can never take its place and be read as keys. Two
// terminals are refused as well: raw mode is the output's, so keys typed
// at the other would echo there and wait for Enter.
TEST_F(TerminalSession, RefusesAnythingButOneTerminalAsStandardOutputAndInput) {
  struct Case {
    const char* name;
    int (*makeOutput)(int pty);  // standard output, from the pty's slave
    int (*makeInput)(int pty);   // standard input; -1: closed
    const char* message;
  } cases[] = {
      {"output a pipe", [](int) { return PipeEnd(1); }, [](int pty) { return pty; },
       "pick6: standard output is not a terminal\n"},
      {"input closed", [](int pty) { return pty; }, [](int) { return -1; },
       "pick6: standard input is not a terminal\n"},
      {"input a pipe", [](int pty) { return pty; }, [](int) { return PipeEnd(0); },
       "pick6: standard input is not a terminal\n"},
      {"input a file", [](int pty) { return pty; }, [](int) { return open("/dev/null", O_RDONLY); },
       "pick6: standard input is not a terminal\n"},
      {"input a directory", [](int pty) { return pty; }, [](int) { return open(".", O_RDONLY | O_DIRECTORY); },
       "pick6: standard input is not a terminal\n"},
      {"input the terminal, write-only", [](int) { return -2; }, [](int) { return -3; },
       "pick6: standard input is not a terminal\n"},
      {"input another terminal", [](int pty) { return pty; }, [](int) { return OpenPty(80, 25).slave; },
       "pick6: standard input and standard output are different terminals\n"},
      {"output another terminal", [](int) { return OpenPty(80, 25).slave; }, [](int pty) { return pty; },
       "pick6: standard input and standard output are different terminals\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty = OpenPty(80, 25);
    EXPECT_EXIT(StartWith(c.makeOutput(pty.slave), c.makeInput(pty.slave), pty), ExitedWithCode(2),
                std::string("^") + c.message + "$");
    EXPECT_EQ(Drain(pty.master), "") << "nothing written to the terminal";
    close(pty.master);
    close(pty.slave);
  }
}

}  // namespace
