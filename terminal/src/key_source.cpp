// The device's key source on the terminal: standard input decoded into
// keys, with the signals that arrive meanwhile acted on first.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>

#include "backend.h"
#include "keys.h"
#include "session.h"
#include "signals.h"
#include "status.h"
#include "syscalls.h"

namespace {

struct KeySource {
  int failedReads;   // consecutive reads that failed
  int64_t listenMs;  // time spent waiting for input: the decoder's clock
  KeyDecoder decoder;
  DeviceKey keys[kKeyMaxOut];  // decoded and not yet delivered
  int keyNext;
  int keyCount;
  uint8_t input[256];  // read and not yet decoded
  int inputNext;
  int inputCount;
};

KeySource source;

int64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Ctrl-Z: the shell gets its terminal back while we are stopped.
void Suspend() {
  BackendFlush();
  // The shell's "Stopped" line goes below the picture rather than into it;
  // the repaint on continue puts everything back. Only while we still own
  // the terminal: a shell that took it back already (our parent stopped
  // first) has printed its prompt, and moving the cursor would leave it
  // typing away from that prompt.
  if (SysForegroundGroup(STDOUT_FILENO) == getpgrp()) TermMoveBelowPicture();
  TermLeaveRawMode();
  // A signal that ends the run, come while the terminal was slow to take
  // the picture: it ends the run now rather than after the stop.
  if (int ending = SigEnding()) TermEndBySignal(ending);
  SigStopSelf();
  TermEnterRawMode();
  TermRepaintAll();
}

// Acts on the signals the handlers recorded, one that ends the run first;
// that one does not return.
void HandleSignals() {
  while (int number = SigTake()) {
    switch (number) {
      case SIGTSTP: Suspend(); break;
      // Continued after a stop we didn't arrange: the shell may have reset
      // the terminal meanwhile.
      case SIGCONT:
        TermEnterRawMode();
        TermRepaintAll();
        break;
      case SIGWINCH: TermRepaintAll(); break;
      default: TermEndBySignal(number);
    }
  }
}

bool PopKey(DeviceKey* key) {
  if (source.keyNext == source.keyCount) return false;
  *key = source.keys[source.keyNext++];
  return true;
}

void QueueKeys(int count) {
  source.keyNext = 0;
  source.keyCount = count;
}

// Feeds the decoder the next byte read, and tells it when that was the
// read's last: an ESC then a character is Alt only within one read.
int DecodeNext(DeviceKey* keys) {
  int count = KeyFeed(&source.decoder, source.input[source.inputNext++], source.listenMs, keys);
  if (source.inputNext == source.inputCount) KeyEndOfRead(&source.decoder);
  return count;
}

// While the notice stands in for the picture, keys are dropped, those not
// yet given to the dialogue and those typed meanwhile: nothing may be
// answered unseen. The bytes still go through the decoder, so that a
// sequence begun before is not taken for keys after.
void DropKeys() {
  DeviceKey dropped[kKeyMaxOut];
  while (source.inputNext < source.inputCount) DecodeNext(dropped);
  source.keyNext = source.keyCount;
}

// Decodes buffered bytes until one completes a key or none are left.
void DecodeBuffered() {
  while (source.keyNext == source.keyCount && source.inputNext < source.inputCount) QueueKeys(DecodeNext(source.keys));
}

// Waits for input or a signal; only time spent here counts as quiet input,
// so a sequence left unread while the dialogue worked isn't cut in two.
int WaitForInput(pollfd* fds) {
  int timeout = KeyTimeoutMs(source.decoder, source.listenMs);
  int64_t start = MonotonicMs();
  int ready = SysPoll(fds, 2, timeout);
  source.listenMs += MonotonicMs() - start;
  return ready;
}

// Counts a failed read; a run of them means input is gone for good.
int FailedRead() {
  if (BackendReadFailed(&source.failedReads)) BackendEnd(kExitInputEnded);
  return 1;
}

// Reads what standard input has. Returns 0 when bytes came or the read
// should simply be retried, non-zero for a failed read; ends the run when
// input is over. A signal that came with the bytes (Ctrl-C typed among
// other keys, a paste with a Ctrl-C in it) is acted on before them: its
// handler ran before the read returned, so its flag is up by now.
int ReadInput() {
  ssize_t got = SysRead(STDIN_FILENO, source.input, sizeof source.input);
  if (got > 0) {
    source.inputNext = 0;
    source.inputCount = static_cast<int>(got);
    source.failedReads = 0;
    if (SigPending()) HandleSignals();
    return 0;
  }
  // End of input, or a terminal that hung up: no key can ever come again.
  if (got == 0 || errno == EIO) BackendEnd(kExitInputEnded);
  if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
  return FailedRead();
}

}  // namespace

void TermKeysStart(bool utf8) {
  source = KeySource{};
  KeyInit(&source.decoder, utf8);
}

int TermReadKey(DeviceKey* key) {
  for (;;) {
    if (TermTooSmall()) {
      DropKeys();
    } else {
      if (PopKey(key)) return 0;
      DecodeBuffered();
      if (source.keyNext < source.keyCount) continue;
    }
    BackendFlush();
    // Signals that came while the flush waited for the terminal, read off
    // the self-pipe there.
    if (SigPending()) {
      HandleSignals();
      continue;
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SigPollFd(), POLLIN, 0}};
    int ready = WaitForInput(fds);
    if (ready < 0) return FailedRead();
    if (fds[1].revents & POLLIN) {
      HandleSignals();
    } else if (fds[0].revents) {
      if (int failed = ReadInput()) return failed;
    } else if (ready == 0) {
      QueueKeys(KeyExpire(&source.decoder, source.listenMs, source.keys));
    }
  }
}
