// The terminal layer's start-up and ends: the checks, raw mode, the
// picture sent on each flush, and the restore on every way out.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "backend.h"
#include "description.h"
#include "device.h"
#include "glyphs.h"
#include "posix.h"
#include "render.h"
#include "session.h"
#include "signals.h"
#include "status.h"
#include "syscalls.h"
#include "terminfo.h"

namespace {

TermSession session;
bool checked = false;  // BackendCheck found the terminal usable
// Read by the crash handler, so a type it may safely read.
volatile sig_atomic_t crashRestoreArmed = 0;
RenderFront front;
RenderOutput output;

// Whether a signal that ends the run has come: a write waiting for the
// terminal gives up then.
bool EndingSignalCame() { return SigEnding() != 0; }

// Sends bytes to the terminal. While the terminal takes no more (frozen,
// stalled, flow-controlled), waits for it, but only until a signal that ends
// the run comes; once the run is ending by one, not at all. Returns whether
// all the bytes went out.
bool Send(const char* bytes, size_t size) {
  SysWake wake = {SigPollFd(), EndingSignalCame};
  return SysWriteAll(session.output, bytes, size, session.endingBySignal ? nullptr : &wake) == 0;
}

void PutSettingsBack() {
  // Only what the terminal may still need: not the colours a move below the
  // picture has reset, nor the cursor a whole frame has shown again. Ending
  // by a signal on a terminal that takes nothing, what it has not taken of
  // the picture is dropped to make room for the restore.
  RenderRestore(&session.description, &front, &output);
  if (!Send(output.bytes, output.size) && session.endingBySignal) {
    SysFlushQueue(session.output, TCOFLUSH);
    Send(output.bytes, output.size);
  }
  // At once, rather than after the output has drained, which may be never.
  SysSetAttributes(STDOUT_FILENO, TCSANOW, &session.saved);
  // Keys typed after the last read, and late terminal replies, must not
  // spill into the shell.
  SysFlushQueue(STDOUT_FILENO, TCIFLUSH);
}

// Runs inside a crash handler: async-signal-safe calls only. A slow
// terminal gets a second to take the restore; a frozen one does not hold
// the crash up for longer.
void CrashRestore() {
  if (!crashRestoreArmed) return;
  const char* next = session.restore;
  size_t left = session.restoreSize;
  for (int waits = 0; left > 0 && waits < 10;) {
    ssize_t written = write(session.output, next, left);
    if (written > 0) {
      next += written;
      left -= static_cast<size_t>(written);
    } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd out = {session.output, POLLOUT, 0};
      poll(&out, 1, 100);
      ++waits;
    } else {
      break;
    }
  }
  tcsetattr(STDOUT_FILENO, TCSANOW, &session.saved);
  tcflush(STDOUT_FILENO, TCIFLUSH);
}

// The terminal opened again, non-blocking, for the picture: a wait for it is
// then a poll that a signal can cut short, and the flag is not set on the
// description that standard output shares with the shell. Standard output
// itself where the terminal cannot be opened by its name.
int OpenOutput() {
  char name[256];
  if (ttyname_r(STDOUT_FILENO, name, sizeof name) != 0) return STDOUT_FILENO;
  int fd = SysRetry([&name] { return open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) return STDOUT_FILENO;
  struct stat opened, standard;
  bool same = fstat(fd, &opened) == 0 && fstat(STDOUT_FILENO, &standard) == 0 && S_ISCHR(opened.st_mode) &&
              opened.st_rdev == standard.st_rdev;
  if (!same) {
    close(fd);
    return STDOUT_FILENO;
  }
  fd = SysAboveStandard(fd);
  return fd < 0 ? STDOUT_FILENO : fd;
}

// A size from the environment: a whole number from 1 up, else 0.
int SizeFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return 0;
  int size = 0;
  for (const char* c = value; *c; ++c) {
    if (*c < '0' || *c > '9' || size > 100000) return 0;
    size = size * 10 + (*c - '0');
  }
  return size;
}

// The terminal's size. Where it reports none (0, as serial lines and
// unsized ptys do), LINES and COLUMNS stand in, else the entry's lines and
// cols, as curses takes them. False when the size can't be asked for.
bool ReadSize(int* columns, int* rows) {
  winsize size = {};
  if (SysWindowSize(STDOUT_FILENO, &size) != 0) return false;
  *columns = size.ws_col;
  *rows = size.ws_row;
  if (*columns == 0) *columns = SizeFromEnvironment("COLUMNS");
  if (*columns == 0) *columns = session.description.columns;
  if (*rows == 0) *rows = SizeFromEnvironment("LINES");
  if (*rows == 0) *rows = session.description.lines;
  return true;
}

// Whether standard input is a terminal that can be read: closed, a file, a
// directory or a pipe would give no keys, or keys nobody typed.
bool InputIsTerminal() {
  if (!SysIsTerminal(STDIN_FILENO)) return false;
  int flags = fcntl(STDIN_FILENO, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_WRONLY;
}

}  // namespace

TermSession& TermSessionState() { return session; }

bool TermEnterRawMode() {
  termios raw = session.saved;
  // Input: CR stays CR (Enter is 13), no XON/XOFF so Ctrl-S/Ctrl-Q are keys,
  // all 8 bits kept, a break is no interrupt.
  raw.c_iflag &= ~tcflag_t{BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON};
  // Output exactly as built: the renderer counts on LF moving straight down.
  raw.c_oflag &= ~tcflag_t{OPOST};
  raw.c_cflag |= CS8;
  // No echo (the console draws its own), no line editing (each key at once),
  // no Ctrl-V quoting; ISIG stays so Ctrl-C and Ctrl-Z remain signals.
  raw.c_lflag &= ~tcflag_t{ECHO | ICANON | IEXTEN};
  // Each read returns as soon as one byte is there, with no timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return SysSetAttributes(STDOUT_FILENO, TCSANOW, &raw) == 0;
}

// Under a parent that stopped with us at Ctrl-Z (make, sh -c), the shell may
// own the terminal already; from the background, tcsetattr would stop us
// with SIGTTOU before the settings are back, leaving the shell raw.
void TermLeaveRawMode() { SigIgnoringTtou(PutSettingsBack); }

void TermRepaintAll() {
  ReadSize(&session.columns, &session.rows);
  RenderInvalidate(&front);
  session.noticeShown = false;
}

void TermMoveBelowPicture() {
  RenderBelowPicture(&session.description, session.rows, &front, &output);
  Send(output.bytes, output.size);
}

bool TermTooSmall() { return BackendTooSmall(session.columns, session.rows); }

// POSIX gives the command line as bytes, and writes them as they are.
void BackendArguments(int*, char***) {}
void BackendRowsOutput() {}
bool BackendReaderGone(int error) { return error == EPIPE; }

int BackendCheck() {
  checked = false;
  if (!SysIsTerminal(STDOUT_FILENO)) return BackendRefuse("standard output is not a terminal");
  if (!InputIsTerminal()) return BackendRefuse("standard input is not a terminal");
  const char* type = std::getenv("TERM");
  session.description = TermReadDescription(type);
  // NO_COLOR set and not empty: the user asks for no colour at all.
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour && *noColour) DescDropColours(&session.description);
  if (!session.description.placesCursor) {
    std::fprintf(stderr, "pick6: this terminal (TERM=%s) cannot place the cursor\n", type ? type : "");
    return kExitUnusable;
  }
  if (!ReadSize(&session.columns, &session.rows)) return BackendRefuse("cannot read the terminal's size");
  if (TermTooSmall()) return BackendRefuseSize("a terminal", session.columns, session.rows);
  checked = true;
  return 0;
}

int BackendStart(BackendEndHook atEnd) {
  if (!checked)
    if (int status = BackendCheck()) return status;
  if (SysGetAttributes(STDOUT_FILENO, &session.saved) != 0) return BackendRefuse("cannot read the terminal's settings");
  // The renderer's room for the picture of 80 x 25, made once here; the
  // rest of a larger terminal is only ever erased, whatever its size.
  if (!RenderReserve(kBackendNeededColumns, kBackendNeededRows, kBackendMaxBells, &session.description, &front,
                     &output))
    return BackendRefuse("not enough memory");
  // The restore for a crash, which nothing is known of: every string.
  RenderRestore(&session.description, nullptr, &output);
  session.restore = new (std::nothrow) char[output.size + 1];
  if (!session.restore) return BackendRefuse("not enough memory");
  std::memcpy(session.restore, output.bytes, output.size);
  session.restoreSize = output.size;
  BackendKeepEndHook(atEnd);
  if (SigStart(CrashRestore) != 0) return BackendRefuse("cannot set up signal handling");
  std::atexit(BackendRestore);
  session.utf8 = GlyphLocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  TermKeysStart(session.utf8);
  session.output = OpenOutput();
  RenderInvalidate(&front);
  if (!TermEnterRawMode()) return BackendRefuse("cannot set the terminal to raw mode");
  session.active = true;
  crashRestoreArmed = 1;
  // The picture is the dialogue's 80 x 25 at any size: the rest of the
  // terminal is erased in its own colours, whether it was large at start or
  // grew later.
  DevReset(kBackendNeededColumns, kBackendNeededRows);
  DevSetCellsReadable(false);  // a terminal can't be asked for a cell
  DevAttachKeySource(TermReadKey);
  return 0;
}

void BackendFlush() {
  if (!session.active) return;
  RenderTarget target{session.columns, session.rows, session.utf8, &session.description};
  if (TermTooSmall()) {
    int bells = BackendBells(DevTakeBells());
    if (session.noticeShown && bells == 0) return;
    char notice[kBackendNoticeMax];
    BackendNotice(notice, session.columns, session.rows);
    RenderNotice(notice, bells, &front, target, &output);
    session.noticeShown = true;
  } else {
    RenderFrame(DevScreen(), BackendBells(DevTakeBells()), &front, target, &output);
  }
  if (output.size == 0) return;
  // If the terminal didn't take it all, what it shows is unknown.
  if (!Send(output.bytes, output.size)) {
    RenderInvalidate(&front);
    session.noticeShown = false;
  }
}

void BackendRestore() {
  if (!session.active) return;
  BackendFlush();
  // The quit key leaves the cursor at the start of a line for the shell;
  // any other way out (a signal, end of input) leaves it inside the picture.
  if (DevScreen().cursorColumn != 0) TermMoveBelowPicture();
  session.active = false;
  crashRestoreArmed = 0;
  TermLeaveRawMode();
}

void BackendEnd(int status) {
  BackendRestore();
  BackendRunEndHook();
  std::exit(status);
}

void TermEndBySignal(int number) {
  session.endingBySignal = true;
  BackendRestore();
  BackendRunEndHook();
  std::fflush(nullptr);
  SigDieBy(number);
  std::exit(ExitForSignal(number));  // only if the signal did not end the process
}
