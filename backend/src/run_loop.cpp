// The run loop of every backend, over its port: the checks, the settings
// taken and given back, the flush with its notice and its bell cap, and
// the key source with its decoder, the keys the notice drops and the count
// of failed reads; the end hook and the exit.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "backend.h"
#include "backend_port.h"
#include "device.h"
#include "keys.h"
#include "status.h"

namespace {

// Room for the notice, its terminating zero included.
constexpr size_t kNoticeMax = 96;

struct Loop {
  bool checked;            // BackendCheck found the screen usable
  bool active;             // the screen is taken over and not yet given back
  int settingsTaken;       // of kPortSettings, from the first
  BackendEndHook endHook;  // start-up's, run once the screen is given back
  int columns;             // the screen's size
  int rows;
  bool noticeShown;  // the notice is up, at the current size
  int failedReads;   // consecutive reads that failed
  int64_t waitedMs;  // time spent waiting for input: the decoder's clock
  KeyDecoder decoder;
  uint8_t bytes[kPortMaxBytes];  // typed and not yet decoded
  int byteNext;
  int byteCount;
  DeviceKey keys[kKeyMaxOut];  // decoded and not yet delivered
  int keyNext;
  int keyCount;
  DeviceKey repeated;  // the port's keystroke, and how often it is still due
  int repeatsLeft;
};

Loop loop;

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool TooSmall() { return loop.columns < kBackendNeededColumns || loop.rows < kBackendNeededRows; }

int Refuse(const char* message) {
  std::fprintf(stderr, "pick6: %s\n", message);
  return kExitUnusable;
}

// The settings taken, given back last first.
void GiveBack() {
  while (loop.settingsTaken > 0)
    if (void (*undo)() = kPortSettings[--loop.settingsTaken].giveBack) undo();
}

// Sends the picture, or on a screen too small the notice that stands in
// for it, drawn again only for bells or after a change.
void Flush() {
  int bells = std::min(DevTakeBells(), kBackendMaxBells);
  if (!TooSmall()) {
    PortDraw(DevScreen(), nullptr, bells);
    return;
  }
  if (loop.noticeShown && bells == 0) return;
  char notice[kNoticeMax];
  std::snprintf(notice, sizeof notice, "pick6 needs %d x %d; %s is %d x %d", kBackendNeededColumns, kBackendNeededRows,
                kPortThisScreen, loop.columns, loop.rows);
  loop.noticeShown = PortDraw(DevScreen(), notice, bells);
}

// Feeds the decoder the next byte typed, and tells it when that was the
// read's last: an ESC then a character is Alt only within one read.
void DecodeNext() {
  loop.keyNext = 0;
  loop.keyCount = KeyFeed(&loop.decoder, loop.bytes[loop.byteNext++], loop.waitedMs, loop.keys);
  if (loop.byteNext == loop.byteCount) KeyEndOfRead(&loop.decoder);
}

// The next key: one decoded already, the next that the bytes typed
// complete, or the port's keystroke while it is due.
bool NextKey(DeviceKey* key) {
  while (loop.keyNext == loop.keyCount && loop.byteNext < loop.byteCount) DecodeNext();
  if (loop.keyNext < loop.keyCount) {
    *key = loop.keys[loop.keyNext++];
    return true;
  }
  if (loop.repeatsLeft == 0) return false;
  --loop.repeatsLeft;
  *key = loop.repeated;
  return true;
}

// While the notice stands in for the picture, keys are dropped, those not
// yet given to the dialogue and those typed meanwhile: nothing may be
// answered unseen. The bytes still go through the decoder, so that a
// sequence begun before is not taken for keys after. (The port's keystroke
// still due goes with the next input, which the screen's growth comes
// with.)
void DropKeys() {
  while (loop.byteNext < loop.byteCount) DecodeNext();
  loop.keyNext = loop.keyCount;
}

// Takes what a wait gave, once every key before it has been delivered or
// dropped.
void TakeInput(const PortInput& input) {
  if (input.changed) {
    PortSize(&loop.columns, &loop.rows);
    loop.noticeShown = false;
  }
  // A read that gave input ends a run of failed ones.
  if (input.byteCount > 0 || input.repeats > 0) loop.failedReads = 0;
  loop.byteNext = 0;
  loop.byteCount = std::clamp(input.byteCount, 0, kPortMaxBytes);
  std::copy_n(input.bytes, loop.byteCount, loop.bytes);
  loop.repeated = input.key;
  loop.repeatsLeft = std::max(input.repeats, 0);
}

// The device's key source: flushes the picture before blocking, then waits
// for the next key. 0 with it, non-zero for a failed read.
int ReadKey(DeviceKey* key) {
  for (;;) {
    if (TooSmall())
      DropKeys();
    else if (NextKey(key))
      return 0;
    Flush();
    PortInput input{};
    int timeoutMs = KeyTimeoutMs(loop.decoder, loop.waitedMs);
    int64_t start = NowMs();
    PortWaited waited = PortWait(timeoutMs, &input);
    // Only time spent here counts as quiet input, so that a sequence left
    // unread while the dialogue worked isn't cut in two; a wait that timed
    // out has been quiet for all of its time-out.
    loop.waitedMs += std::max(NowMs() - start, waited == kPortTimedOut ? int64_t{timeoutMs} : 0);
    switch (waited) {
      case kPortWoke: TakeInput(input); break;
      case kPortTimedOut:
        loop.keyNext = 0;
        loop.keyCount = KeyExpire(&loop.decoder, loop.waitedMs, loop.keys);
        break;
      case kPortFailed:
        // A run of them means input is gone for good.
        if (++loop.failedReads >= kBackendMaxFailedReads) BackendEnd(kExitInputEnded);
        return 1;
      case kPortInputOver: BackendEnd(kExitInputEnded);
      case kPortEnd: BackendEnd(input.endStatus);
    }
  }
}

}  // namespace

int BackendCheck() {
  loop.checked = false;
  if (const char* wrong = PortCheck(&loop.columns, &loop.rows)) return Refuse(wrong);
  if (TooSmall()) {
    std::fprintf(stderr, "pick6: needs %s of at least %d x %d, this one is %d x %d\n", kPortScreenName,
                 kBackendNeededColumns, kBackendNeededRows, loop.columns, loop.rows);
    return kExitUnusable;
  }
  loop.checked = true;
  return 0;
}

int BackendStart(BackendEndHook atEnd) {
  if (!loop.checked)
    if (int status = BackendCheck()) return status;
  static bool restoresAtExit = false;
  if (!restoresAtExit) restoresAtExit = std::atexit(BackendRestore) == 0;
  Loop fresh{};
  fresh.columns = loop.columns;
  fresh.rows = loop.rows;
  loop = fresh;
  for (; loop.settingsTaken < kPortSettingCount; ++loop.settingsTaken) {
    const PortSetting& setting = kPortSettings[loop.settingsTaken];
    if (!setting.take()) {
      GiveBack();
      return Refuse(setting.refusal);
    }
  }
  PortGrid grid = PortGridOf();
  KeyInit(&loop.decoder, grid.utf8);
  loop.endHook = atEnd;
  loop.active = true;
  DevReset(grid.columns, grid.rows);
  // A screen can't be asked for a cell (a terminal), or starts blank rather
  // than as it stands (a console's buffer).
  DevSetCellsReadable(false);
  DevAttachKeySource(ReadKey);
  return 0;
}

void BackendRestore() {
  if (!loop.active) return;
  Flush();
  loop.active = false;
  GiveBack();
}

void BackendEnd(int status) {
  BackendRestore();
  // Taken first: should the hook itself end the run, it runs once only.
  if (BackendEndHook atEnd = loop.endHook) {
    loop.endHook = nullptr;
    atEnd();
  }
  PortExit(status);
}

void BackendRowsOutput() { PortRowsOutput(); }
const char* BackendScreenName() { return kPortScreenName; }
void BackendHoldScreen() { PortHoldScreen(); }
bool BackendReaderGone(int error) { return PortReaderGone(error); }
const char* BackendTimeZone() { return PortTimeZone(); }
