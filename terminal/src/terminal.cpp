// The terminal layer's main flow: start-up checks, raw mode, the key
// source with its signal handling, and the restore on every way out.
#include "terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "description.h"
#include "device.h"
#include "glyphs.h"
#include "keys.h"
#include "render.h"
#include "signals.h"
#include "status.h"
#include "syscalls.h"
#include "terminfo.h"

namespace {

constexpr int kNeededColumns = 80;
constexpr int kNeededRows = 25;
// Colours, cursor and autowrap back, for a terminal without a description.
constexpr char kResetSequence[] = "\x1b[0m\x1b[?25h\x1b[?7h";

struct TerminalState {
  bool active;    // raw mode is set and not yet restored
  bool utf8;      // the locale's character set is UTF-8
  termios saved;  // the settings found at start, put back on the way out
  int columns;    // the terminal's current size
  int rows;
  int failedReads;   // consecutive reads that failed
  int64_t listenMs;  // time spent waiting for input: the decoder's clock
  KeyDecoder decoder;
  DeviceKey keys[kKeyMaxOut];  // decoded and not yet delivered
  int keyNext;
  int keyCount;
  uint8_t input[256];  // read and not yet decoded
  int inputNext;
  int inputCount;
  TerminalDescription description;  // read once at start
  // What gives the terminal back (colours, cursor, autowrap), made at start
  // so that the crash handler only writes it.
  char restore[sizeof kResetSequence + 2 * kDescMaxString];
  size_t restoreSize;
  bool noticeShown;   // the notice for a too small terminal is up, at the current size
  TermEndHook atEnd;  // start-up's, run once the terminal is restored
};

TerminalState term;
// Read by the crash handler, so a type it may safely read.
volatile sig_atomic_t crashRestoreArmed = 0;
RenderFront front;
RenderOutput output;

int64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Raw mode, for the whole run so that nothing is echoed between reads.
// Returns false when the terminal refuses the settings.
bool EnterRawMode() {
  termios raw = term.saved;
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

void PutSettingsBack() {
  SysWriteAll(STDOUT_FILENO, term.restore, term.restoreSize);
  // TCSAFLUSH: keys typed after the last read, and late terminal replies,
  // must not spill into the shell.
  SysSetAttributes(STDOUT_FILENO, TCSAFLUSH, &term.saved);
}

// Under a parent that stopped with us at Ctrl-Z (make, sh -c), the shell may
// own the terminal already; from the background, tcsetattr would stop us
// with SIGTTOU before the settings are back, leaving the shell raw.
void LeaveRawMode() { SigIgnoringTtou(PutSettingsBack); }

// Runs inside a crash handler: async-signal-safe calls only.
void CrashRestore() {
  if (!crashRestoreArmed) return;
  ssize_t ignored = write(STDOUT_FILENO, term.restore, term.restoreSize);
  (void)ignored;
  tcsetattr(STDOUT_FILENO, TCSAFLUSH, &term.saved);
}

bool ReadSize(int* columns, int* rows) {
  winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
  *columns = size.ws_col;
  *rows = size.ws_row;
  return true;
}

// Appends text to the restore bytes.
void AddRestore(const char* text, size_t size) {
  std::memcpy(term.restore + term.restoreSize, text, size);
  term.restoreSize += size;
}

// The restore bytes in the terminal's own terms where it has a description:
// the colours reset, then its cnorm and smam where it has them (the
// renderer uses civis and rmam only with them).
void PrepareRestore() {
  term.restoreSize = 0;
  if (!term.description.known) {
    AddRestore(kResetSequence, sizeof kResetSequence - 1);
    return;
  }
  AddRestore("\x1b[0m", 4);
  AddRestore(term.description.cursorShow.bytes, term.description.cursorShow.size);
  AddRestore(term.description.wrapOn.bytes, term.description.wrapOn.size);
}

// Whether the terminal is smaller than the grid, so that the notice stands
// in for the picture.
bool TooSmall() { return term.columns < DevScreen().columns || term.rows < DevScreen().rows; }

void RepaintAll() {
  ReadSize(&term.columns, &term.rows);
  RenderInvalidate(&front);
  term.noticeShown = false;
}

// Gives the shell a fresh line below the picture. The colours are reset
// first, or the line that scrolls in would be blue.
void MoveBelowPicture() {
  char bottom[32];
  int length = std::snprintf(bottom, sizeof bottom, "\x1b[0m\x1b[%d;1H\r\n", term.rows);
  SysWriteAll(STDOUT_FILENO, bottom, static_cast<size_t>(length));
}

// Ctrl-Z: the shell gets its terminal back while we are stopped.
void Suspend() {
  TermFlush();
  // The shell's "Stopped" line goes below the picture rather than into it;
  // the repaint on continue puts everything back. Only while we still own
  // the terminal: a shell that took it back already (our parent stopped
  // first) has printed its prompt, and moving the cursor would leave it
  // typing away from that prompt.
  if (tcgetpgrp(STDOUT_FILENO) == getpgrp()) MoveBelowPicture();
  LeaveRawMode();
  SigStopSelf();
  EnterRawMode();
  RepaintAll();
}

// Acts on the signals the handlers recorded.
void HandleSignals() {
  while (int number = SigTake()) {
    switch (number) {
      case SIGTSTP: Suspend(); break;
      // Continued after a stop we didn't arrange: the shell may have reset
      // the terminal meanwhile.
      case SIGCONT:
        EnterRawMode();
        RepaintAll();
        break;
      case SIGWINCH: RepaintAll(); break;
      default: TermEnd(ExitForSignal(number));
    }
  }
}

bool PopKey(DeviceKey* key) {
  if (term.keyNext == term.keyCount) return false;
  *key = term.keys[term.keyNext++];
  return true;
}

void QueueKeys(int count) {
  term.keyNext = 0;
  term.keyCount = count;
}

// While the notice stands in for the picture, keys are dropped, those not
// yet given to the dialogue and those typed meanwhile: nothing may be
// answered unseen. The bytes still go through the decoder, so that a
// sequence begun before is not taken for keys after.
void DropKeys() {
  DeviceKey dropped[kKeyMaxOut];
  while (term.inputNext < term.inputCount) KeyFeed(&term.decoder, term.input[term.inputNext++], term.listenMs, dropped);
  term.keyNext = term.keyCount;
}

// Decodes buffered bytes until one completes a key or none are left.
void DecodeBuffered() {
  while (term.keyNext == term.keyCount && term.inputNext < term.inputCount)
    QueueKeys(KeyFeed(&term.decoder, term.input[term.inputNext++], term.listenMs, term.keys));
}

// Waits for input or a signal; only time spent here counts as quiet input,
// so a sequence left unread while the dialogue worked isn't cut in two.
int WaitForInput(pollfd* fds) {
  int timeout = KeyTimeoutMs(term.decoder, term.listenMs);
  int64_t start = MonotonicMs();
  int ready = SysPoll(fds, 2, timeout);
  term.listenMs += MonotonicMs() - start;
  return ready;
}

// Counts a failed read; a run of them means input is gone for good.
int FailedRead() {
  if (++term.failedReads >= kTermMaxFailedReads) TermEnd(kExitInputEnded);
  return 1;
}

// Reads what standard input has. Returns 0 when bytes came or the read
// should simply be retried, non-zero for a failed read; ends the program
// when input is over.
int ReadInput() {
  ssize_t got = SysRead(STDIN_FILENO, term.input, sizeof term.input);
  if (got > 0) {
    term.inputNext = 0;
    term.inputCount = static_cast<int>(got);
    term.failedReads = 0;
    return 0;
  }
  // End of input, or a terminal that hung up: no key can ever come again.
  if (got == 0 || errno == EIO) TermEnd(kExitInputEnded);
  if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
  return FailedRead();
}

// The device's key source: flushes the screen before blocking, then waits
// for the next decoded key. 0 with the key, non-zero for a failed read.
int TermReadKey(DeviceKey* key) {
  for (;;) {
    if (TooSmall()) {
      DropKeys();
    } else {
      if (PopKey(key)) return 0;
      DecodeBuffered();
      if (term.keyNext < term.keyCount) continue;
    }
    TermFlush();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SigPollFd(), POLLIN, 0}};
    int ready = WaitForInput(fds);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return FailedRead();
    }
    if (fds[1].revents & POLLIN) {
      HandleSignals();
    } else if (fds[0].revents) {
      if (int failed = ReadInput()) return failed;
    } else if (ready == 0) {
      QueueKeys(KeyExpire(&term.decoder, term.listenMs, term.keys));
    }
  }
}

int Refuse(const char* message) {
  std::fprintf(stderr, "pick6: %s\n", message);
  return kExitUnusable;
}

}  // namespace

int TermStart(TermEndHook atEnd) {
  if (!isatty(STDOUT_FILENO)) return Refuse("standard output is not a terminal");
  const char* type = std::getenv("TERM");
  term.description = TermReadDescription(type);
  if (!term.description.placesCursor) {
    std::fprintf(stderr, "pick6: this terminal (TERM=%s) cannot place the cursor\n", type ? type : "");
    return kExitUnusable;
  }
  int columns = 0, rows = 0;
  if (!ReadSize(&columns, &rows)) return Refuse("cannot read the terminal's size");
  if (columns < kNeededColumns || rows < kNeededRows) {
    std::fprintf(stderr, "pick6: needs a terminal of at least %d x %d, this one is %d x %d\n", kNeededColumns,
                 kNeededRows, columns, rows);
    return kExitUnusable;
  }
  if (tcgetattr(STDOUT_FILENO, &term.saved) != 0) return Refuse("cannot read the terminal's settings");
  PrepareRestore();
  term.atEnd = atEnd;
  if (SigStart(CrashRestore) != 0) return Refuse("cannot set up signal handling");
  std::atexit(TermRestore);
  term.utf8 = GlyphLocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  term.columns = columns;
  term.rows = rows;
  KeyInit(&term.decoder, term.utf8);
  RenderInvalidate(&front);
  if (!EnterRawMode()) return Refuse("cannot set the terminal to raw mode");
  term.active = true;
  crashRestoreArmed = 1;
  DevReset(std::min(columns, kDeviceMaxColumns), std::min(rows, kDeviceMaxRows));
  DevSetCellsReadable(false);  // a terminal can't be asked for a cell
  DevAttachKeySource(TermReadKey);
  return 0;
}

void TermFlush() {
  if (!term.active) return;
  RenderTarget target{term.columns, term.rows, term.utf8, &term.description};
  if (TooSmall()) {
    int bells = DevTakeBells();
    if (term.noticeShown && bells == 0) return;
    char notice[96];
    std::snprintf(notice, sizeof notice, "pick6 needs %d x %d; this terminal is %d x %d", DevScreen().columns,
                  DevScreen().rows, term.columns, term.rows);
    RenderNotice(notice, bells, &front, target, &output);
    term.noticeShown = true;
  } else {
    RenderFrame(DevScreen(), DevTakeBells(), &front, target, &output);
  }
  if (output.size == 0) return;
  // If the terminal didn't take it all, what it shows is unknown.
  if (SysWriteAll(STDOUT_FILENO, output.bytes, output.size) != 0) {
    RenderInvalidate(&front);
    term.noticeShown = false;
  }
}

void TermRestore() {
  if (!term.active) return;
  TermFlush();
  // The quit key leaves the cursor at the start of a line for the shell;
  // any other way out (a signal, end of input) leaves it inside the picture.
  if (DevScreen().cursorColumn != 0) MoveBelowPicture();
  term.active = false;
  crashRestoreArmed = 0;
  LeaveRawMode();
}

void TermEnd(int status) {
  TermRestore();
  // Once only, should the hook itself end the run.
  if (TermEndHook atEnd = term.atEnd) {
    term.atEnd = nullptr;
    atEnd();
  }
  std::exit(status);
}
