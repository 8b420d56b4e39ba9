// The Linux terminal's port of the run loop: the checks, raw mode and the
// restore on every way out, the picture sent on each flush, and the wait
// for standard input beside the signals, which it acts on first.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>

#include "backend_port.h"
#include "checks.h"
#include "description.h"
#include "device.h"
#include "glyphs.h"
#include "posix.h"
#include "render.h"
#include "signals.h"
#include "status.h"
#include "syscalls.h"
#include "terminfo.h"

namespace {

// The one terminal the process runs on; the picture goes to standard
// output.
struct TermSession {
  int outputFlags;  // standard output's file status flags at start
  bool utf8;        // the locale's character set is UTF-8
  termios saved;    // the settings found at start, put back on the way out
  int columns;      // the terminal's current size
  int rows;
  TerminalDescription description;  // read once at start
  // What gives the terminal back whatever it shows, made at start so that
  // the crash handler only writes it; its last keyboardBackSize bytes give
  // the keyboard's own setting back, for while the run holds it.
  char* restore;
  size_t restoreSize;
  size_t keyboardBackSize;
  // The keyboard's ask (RenderKeyboardAsk) due with the next frame.
  std::string_view keyboardDue;
  // The signal that the run is ending by, 0 for none.
  int endingSignal;
};

TermSession session;
// Read by the crash handler, so of a type it may safely read: whether to
// restore, and whether the terminal holds the keyboard's ask, its own
// setting saved, to be given back.
volatile sig_atomic_t crashRestoreArmed = 0;
volatile sig_atomic_t keyboardAsked = 0;
// Set while the run has the terminal: a signal that ends the run makes
// standard output non-blocking then, read by its handler.
volatile sig_atomic_t cutWritesOnEnd = 0;
RenderFront front;
RenderOutput output;

// Runs in the handler of a signal that ends the run: a write that waits
// for a terminal that takes no more (frozen, stalled, flow-controlled), or
// is about to, gives up at once, and so does every write after it. The
// flag is on the description that standard output shares with the shell,
// so only for the end of the run: the restore puts the flags back.
void CutWrites() {
  if (cutWritesOnEnd) fcntl(STDOUT_FILENO, F_SETFL, session.outputFlags | O_NONBLOCK);
}

// Standard output's flags as they were at start, once the run no longer
// writes there.
void UncutWrites() {
  cutWritesOnEnd = 0;
  SysSetFileFlags(STDOUT_FILENO, session.outputFlags);
}

// Sends bytes to the terminal. While the terminal takes no more, the write
// waits in the system, until a signal that ends the run cuts it short.
// Returns whether all the bytes went out.
bool Send(const char* bytes, size_t size) { return SysWriteAll(STDOUT_FILENO, bytes, size) == 0; }

void PutSettingsBack() {
  // Only what the terminal may still need: not the colours a move below the
  // picture has reset, nor the cursor a whole frame has shown again. Ending
  // by a signal on a terminal that takes nothing, what it has not taken of
  // the picture is dropped to make room for the restore.
  RenderRestore(&session.description, &front, &output);
  std::string_view back = RenderKeyboardBack(&session.description);
  if (keyboardAsked && output.size + back.size() <= output.capacity) {
    std::memcpy(output.bytes + output.size, back.data(), back.size());
    output.size += back.size();
  }
  keyboardAsked = 0;
  if (!Send(output.bytes, output.size) && session.endingSignal) {
    SysFlushQueue(STDOUT_FILENO, TCOFLUSH);
    Send(output.bytes, output.size);
  }
  UncutWrites();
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
  fcntl(STDOUT_FILENO, F_SETFL, session.outputFlags | O_NONBLOCK);
  const char* next = session.restore;
  size_t left = session.restoreSize - (keyboardAsked ? 0 : session.keyboardBackSize);
  for (int waits = 0; left > 0 && waits < 10;) {
    ssize_t written = write(STDOUT_FILENO, next, left);
    if (written > 0) {
      next += written;
      left -= static_cast<size_t>(written);
    } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd out = {STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, 100);
      ++waits;
    } else {
      break;
    }
  }
  fcntl(STDOUT_FILENO, F_SETFL, session.outputFlags);
  tcsetattr(STDOUT_FILENO, TCSANOW, &session.saved);
  tcflush(STDOUT_FILENO, TCIFLUSH);
}

// The terminal's size. Where it reports none (0, as serial lines and
// unsized ptys do), LINES and COLUMNS stand in, else the entry's lines and
// cols, as curses takes them. False when the size can't be asked for.
bool ReadSize() {
  winsize size = {};
  if (SysWindowSize(STDOUT_FILENO, &size) != 0) return false;
  session.columns = size.ws_col;
  session.rows = size.ws_row;
  if (session.columns == 0) session.columns = TermSizeFromEnvironment("COLUMNS");
  if (session.columns == 0) session.columns = session.description.columns;
  if (session.rows == 0) session.rows = TermSizeFromEnvironment("LINES");
  if (session.rows == 0) session.rows = session.description.lines;
  return true;
}

// Raw mode for the whole run: nothing is echoed between reads, each key
// comes at once, signals stay. False when the terminal refuses it.
bool EnterRawMode() {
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
  if (SysSetAttributes(STDOUT_FILENO, TCSANOW, &raw) != 0) return false;
  // From here the writes are the run's; one that came before cuts them.
  cutWritesOnEnd = 1;
  if (SigEnding()) CutWrites();
  return true;
}

// The restore bytes written and the saved settings put back. Under a
// parent that stopped with us at Ctrl-Z (make, sh -c), the shell may own
// the terminal already; from the background, tcsetattr would stop us with
// SIGTTOU before the settings are back, leaving the shell raw.
void LeaveRawMode() { SigIgnoringTtou(PutSettingsBack); }

// Gives the shell a fresh line below the picture.
void MoveBelowPicture() {
  RenderBelowPicture(&session.description, session.rows, &front, &output);
  Send(output.bytes, output.size);
}

// ---- The settings, taken in this order and given back last first

bool SaveSettings() { return SysGetAttributes(STDOUT_FILENO, &session.saved) == 0; }

// The renderer's room for the picture of 80 x 25, made once here (the rest
// of a larger terminal is only ever erased, whatever its size), and the
// restore for a crash, which nothing is known of: every string.
bool MakeRoom() {
  if (!RenderReserve(kBackendNeededColumns, kBackendNeededRows, kBackendMaxBells, &session.description, &front,
                     &output))
    return false;
  RenderRestore(&session.description, nullptr, &output);
  std::string_view back = RenderKeyboardBack(&session.description);
  session.restore = new (std::nothrow) char[output.size + back.size() + 1];
  if (!session.restore) return false;
  std::memcpy(session.restore, output.bytes, output.size);
  std::memcpy(session.restore + output.size, back.data(), back.size());
  session.restoreSize = output.size + back.size();
  session.keyboardBackSize = back.size();
  return true;
}

bool CatchSignals() {
  session.endingSignal = 0;
  session.outputFlags = SysFileFlags(STDOUT_FILENO);
  if (session.outputFlags < 0 || SigStart(CrashRestore, CutWrites) != 0) return false;
  RenderInvalidate(&front);
  return true;
}

// Alt as Escape for the run, on a terminal that takes xterm's private
// modes: asked with the first frame, given back by the restore that raw
// mode's undo sends (and by the crash's).
bool AskKeyboard() {
  session.keyboardDue = RenderKeyboardAsk(&session.description, true);
  return true;
}

bool ArmCrashRestore() {
  crashRestoreArmed = 1;
  return true;
}

// The quit key leaves the cursor at the start of a line for the shell; any
// other way out (a signal, end of input) leaves it inside the picture.
void LeavePicture() {
  if (DevScreen().cursorColumn != 0) MoveBelowPicture();
  crashRestoreArmed = 0;
}

// ---- The wait

PortWaited EndBy(int number, PortInput* input) {
  session.endingSignal = number;
  input->endStatus = ExitForSignal(number);
  return kPortEnd;
}

// Ctrl-Z: the shell gets its terminal back while we are stopped. Returns a
// signal that ends the run, come while the terminal was slow to take the
// restore, rather than stop; else 0 once continued, raw again.
int Suspend() {
  // The shell's "Stopped" line goes below the picture rather than into it;
  // the repaint on continue puts everything back. Only while we still own
  // the terminal: a shell that took it back already (our parent stopped
  // first) has printed its prompt, and moving the cursor would leave it
  // typing away from that prompt.
  if (SysForegroundGroup(STDOUT_FILENO) == getpgrp()) MoveBelowPicture();
  LeaveRawMode();
  if (int ending = SigEnding()) return ending;
  SigStopSelf();
  EnterRawMode();
  // The restore gave the keyboard back: the shell's setting is saved again.
  session.keyboardDue = RenderKeyboardAsk(&session.description, true);
  return 0;
}

// Acts on the signals the handlers recorded, one that ends the run first.
PortWaited TakeSignals(PortInput* input) {
  while (int number = SigTake()) {
    if (SigEndsRun(number)) return EndBy(number, input);
    if (number == SIGTSTP) {
      if (int ending = Suspend()) return EndBy(ending, input);
    } else if (number == SIGCONT) {
      // Continued after a stop we didn't arrange: the shell may have reset
      // the terminal meanwhile. The saved keyboard setting is still the
      // shell's: the run's is only set again.
      EnterRawMode();
      if (keyboardAsked) session.keyboardDue = RenderKeyboardAsk(&session.description, false);
    }
    // After a stop or a resize, the size is read again and all is drawn.
    RenderInvalidate(&front);
    input->changed = true;
  }
  return kPortWoke;
}

// Reads what standard input has. A signal that came with the bytes (Ctrl-C
// typed among other keys, a paste with a Ctrl-C in it) is acted on before
// them: its handler ran before the read returned, so its flag is up by now.
PortWaited ReadInput(PortInput* input) {
  ssize_t got = SysRead(STDIN_FILENO, input->bytes, sizeof input->bytes);
  if (got > 0) {
    input->byteCount = static_cast<int>(got);
    return SigPending() ? TakeSignals(input) : kPortWoke;
  }
  // End of input, or a terminal that hung up: no key can ever come again.
  if (got == 0 || errno == EIO) return kPortInputOver;
  if (errno == EAGAIN || errno == EWOULDBLOCK) return kPortWoke;
  return kPortFailed;
}

}  // namespace

const char kPortScreenName[] = "a terminal";
const char kPortThisScreen[] = "this terminal";

const char* PortCheck(int* columns, int* rows) {
  if (!SysIsTerminal(STDOUT_FILENO)) return "standard output is not a terminal";
  if (!TermInputIsTerminal()) return "standard input is not a terminal";
  // Raw mode and the size are the output's: keys typed at another
  // terminal would echo there, a line at a time.
  if (!TermSameTerminal(STDIN_FILENO, STDOUT_FILENO))
    return "standard input and standard output are different terminals";
  const char* type = std::getenv("TERM");
  session.description = TermReadDescription(type, std::getenv("COLORTERM"));
  // NO_COLOR set and not empty: the user asks for no colour at all.
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour && *noColour) DescDropColours(&session.description);
  if (!session.description.placesCursor) {
    static char why[320];
    std::snprintf(why, sizeof why, "this terminal (TERM=%.256s) cannot place the cursor", type ? type : "");
    return why;
  }
  if (!ReadSize()) return "cannot read the terminal's size";
  session.utf8 = GlyphLocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  *columns = session.columns;
  *rows = session.rows;
  return nullptr;
}

const PortSetting kPortSettings[] = {
    {"cannot read the terminal's settings", SaveSettings, nullptr},
    {"not enough memory", MakeRoom, nullptr},
    {"cannot set up signal handling", CatchSignals, nullptr},
    {"cannot set the terminal to raw mode", EnterRawMode, LeaveRawMode},
    {nullptr, AskKeyboard, nullptr},
    {nullptr, ArmCrashRestore, LeavePicture},
};
const int kPortSettingCount = static_cast<int>(std::size(kPortSettings));

// The picture is the dialogue's 80 x 25 at any size: the rest of the
// terminal is erased in its own colours, whether it was large at start or
// grew later.
PortGrid PortGridOf() { return PortGrid{kBackendNeededColumns, kBackendNeededRows, session.utf8}; }

void PortSize(int* columns, int* rows) {
  ReadSize();
  *columns = session.columns;
  *rows = session.rows;
}

bool PortDraw(const DeviceScreen& grid, const char* notice, int bells) {
  RenderTarget target{session.columns, session.rows, session.utf8, &session.description};
  target.lead = session.keyboardDue;
  if (!session.keyboardDue.empty()) {
    keyboardAsked = 1;
    session.keyboardDue = {};
  }
  if (notice)
    RenderNotice(notice, bells, &front, target, &output);
  else
    RenderFrame(grid, bells, &front, target, &output);
  if (output.size == 0 || Send(output.bytes, output.size)) return true;
  // What the terminal shows of a frame it didn't take all of is unknown.
  RenderInvalidate(&front);
  return false;
}

PortWaited PortWait(int timeoutMs, PortInput* input) {
  // Signals that came while the flush waited for the terminal, read off the
  // self-pipe there.
  if (SigPending()) return TakeSignals(input);
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SigPollFd(), POLLIN, 0}};
  int ready = SysPoll(fds, 2, timeoutMs);
  if (ready < 0) return kPortFailed;
  if (fds[1].revents & POLLIN) return TakeSignals(input);
  if (fds[0].revents) return ReadInput(input);
  return ready == 0 ? kPortTimedOut : kPortWoke;
}

// Ended by a signal, the run ends as that signal would, so that a calling
// shell or loop sees it.
void PortExit(int status) {
  if (int number = session.endingSignal) {
    std::fflush(nullptr);
    SigDieBy(number);
  }
  std::exit(status);  // only if the signal did not end the process
}

// The terminal stays open after the run, whatever ran it.
void PortHoldScreen() {}

// POSIX writes the rows as they are.
void PortRowsOutput() {}
bool PortReaderGone(int error) { return error == EPIPE; }
const char* PortTimeZone() { return std::getenv("TZ"); }
