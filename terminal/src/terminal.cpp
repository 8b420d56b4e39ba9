// The terminal layer's start-up and ends: the checks, raw mode, the
// picture sent on each flush, and the restore on every way out.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "backend.h"
#include "description.h"
#include "device.h"
#include "glyphs.h"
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

void PutSettingsBack() {
  // Only what the terminal may still need: not the colours a move below the
  // picture has reset, nor the cursor a whole frame has shown again.
  RenderRestore(&session.description, &front, &output);
  SysWriteAll(STDOUT_FILENO, output.bytes, output.size);
  // TCSAFLUSH: keys typed after the last read, and late terminal replies,
  // must not spill into the shell.
  SysSetAttributes(STDOUT_FILENO, TCSAFLUSH, &session.saved);
}

// Runs inside a crash handler: async-signal-safe calls only.
void CrashRestore() {
  if (!crashRestoreArmed) return;
  ssize_t ignored = write(STDOUT_FILENO, session.restore, session.restoreSize);
  (void)ignored;
  tcsetattr(STDOUT_FILENO, TCSAFLUSH, &session.saved);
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
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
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
  if (!isatty(STDIN_FILENO)) return false;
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
  SysWriteAll(STDOUT_FILENO, output.bytes, output.size);
}

bool TermTooSmall() { return BackendTooSmall(session.columns, session.rows); }

// POSIX gives the command line as bytes, and writes them as they are.
void BackendArguments(int*, char***) {}
void BackendRowsOutput() {}

int BackendCheck() {
  checked = false;
  if (!isatty(STDOUT_FILENO)) return BackendRefuse("standard output is not a terminal");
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
  if (tcgetattr(STDOUT_FILENO, &session.saved) != 0) return BackendRefuse("cannot read the terminal's settings");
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
  session.atEnd = atEnd;
  if (SigStart(CrashRestore) != 0) return BackendRefuse("cannot set up signal handling");
  std::atexit(BackendRestore);
  session.utf8 = GlyphLocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  TermKeysStart(session.utf8);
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
  if (SysWriteAll(STDOUT_FILENO, output.bytes, output.size) != 0) {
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

namespace {

// The terminal restored, then the end hook, once only should the hook
// itself end the run.
void FinishRun() {
  BackendRestore();
  if (BackendEndHook atEnd = session.atEnd) {
    session.atEnd = nullptr;
    atEnd();
  }
}

}  // namespace

void BackendEnd(int status) {
  FinishRun();
  std::exit(status);
}

void TermEndBySignal(int number) {
  FinishRun();
  std::fflush(nullptr);
  SigDieBy(number);
  std::exit(ExitForSignal(number));  // only if the signal did not end the process
}
