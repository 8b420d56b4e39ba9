// The browser's side of the backend: the program runs in the page as
// WebAssembly. Each flush hands the page the rows and runs of the grid that
// changed (web_frame.h), which its script puts into the DOM in one go; the
// key source waits for the page's next key event or text without holding up
// the page (the wait unwinds to the browser and resumes when it comes), and
// reads it through the PC's key table (web_keys.h).
#include <emscripten/emscripten.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "backend.h"
#include "device.h"
#include "status.h"
#include "web_frame.h"
#include "web_keys.h"

namespace {

// What the page hands over for one wait: a key event, or one character of
// text that came without one.
enum WebInputKind : uint8_t { kWebInputNone = 0, kWebInputKey = 1, kWebInputCharacter = 2 };

// Room for an event's two strings: the longest key names ("AudioVolumeDown",
// a character of up to four bytes) and codes ("NumpadMultiply") are far
// shorter; the page cuts what is longer.
constexpr int kWebInputMax = 96;

struct WebSession {
  bool active;  // the page's grid is ours and not yet given back
  WebFront front;
  WebFrame frame;
};

WebSession session;

// The page's side (web/page/page.js): a frame's words, the next input, and
// what follows a run.
EM_JS(void, PageFrame, (const uint16_t* words, size_t size),
      { Module.pick6Page.frame(HEAPU16.subarray(words >> 1, (words >> 1) + size)); });

// The page's ?TZ= value, as UTF-8 of size bytes; -1 when it has none.
EM_JS(int, PageZoneSize, (), {
  const zone = Module.pick6Page.zone;
  return zone == null ? -1 : lengthBytesUTF8(zone);
});
EM_JS(void, PageZoneCopy, (char* out, int room), { stringToUTF8(Module.pick6Page.zone, out, room); });

// The next input into buffer (capacity bytes), once timeoutMs have passed
// without any at the latest (timeoutMs -1: no limit); its WebInputKind. A
// key event is its modifiers' byte, then its key and its code, each UTF-8
// ending in 0; a character is its code point in four bytes, low first.
EM_ASYNC_JS(int, PageRead, (uint8_t * buffer, int capacity, int timeoutMs), {
  const input = await Module.pick6Page.read(timeoutMs);
  if (input == null) return 0;
  if (input.character != null) {
    HEAPU32[buffer >> 2] = input.character;
    return 2;
  }
  HEAPU8[buffer] = input.modifiers;
  const keyRoom = capacity >> 1;
  stringToUTF8(input.key, buffer + 1, keyRoom - 1);
  stringToUTF8(input.code, buffer + keyRoom, capacity - keyRoom);
  return 1;
});

// Hands the page the run's end and the grid row where its offer to start
// again goes; never resumes: the page starts a fresh run in a fresh
// instance when the user asks for one.
EM_ASYNC_JS(void, PageEnd, (int status, int offerRow), { await Module.pick6Page.end(status, offerRow); });

// The keystroke of the next input: false for none (an event that is no
// keystroke, a time-out).
bool ReadInput(DeviceKey* key) {
  alignas(uint32_t) uint8_t buffer[kWebInputMax] = {};
  switch (PageRead(buffer, kWebInputMax, -1)) {
    case kWebInputKey: {
      WebKeyEvent event{reinterpret_cast<const char*>(buffer + 1),
                        reinterpret_cast<const char*>(buffer + kWebInputMax / 2), buffer[0]};
      return WebKeyFromEvent(event, key);
    }
    case kWebInputCharacter: {
      uint32_t codePoint = static_cast<uint32_t>(buffer[0]) | static_cast<uint32_t>(buffer[1]) << 8 |
                           static_cast<uint32_t>(buffer[2]) << 16 | static_cast<uint32_t>(buffer[3]) << 24;
      return WebKeyFromCharacter(codePoint, key);
    }
    default: return false;
  }
}

// The device's key source: the picture flushed, then the next key, waiting
// for the page's input as long as it takes. Ctrl-C and Ctrl-\ end the run
// as the signals they are on a terminal.
int WebReadKey(DeviceKey* key) {
  for (;;) {
    BackendFlush();
    DeviceKey read;
    if (!ReadInput(&read)) continue;
    int signal = WebKeySignal(read);
    if (signal > 0) BackendEnd(ExitForSignal(signal));
    if (signal < 0) continue;
    *key = read;
    return 0;
  }
}

// The row below the picture, where the page's offer to start again goes:
// the cursor's own where the run left it at the start of a line (the quit
// key, after the sign-off), else the next; below the grid's last row the
// picture moves up one line to make room, as a terminal's would.
int OfferRow() {
  const DeviceScreen& grid = DevScreen();
  int row = grid.cursorColumn == 0 ? grid.cursorRow : grid.cursorRow + 1;
  if (row < kWebRows) return row < 0 ? 0 : row;
  DevScrollUp(0, 0, kWebColumns - 1, kWebRows - 1, 1, DeviceCell{' ', 0x07});
  return kWebRows - 1;
}

}  // namespace

// The page hands over its arguments as they are, and its ?TZ= as the
// environment's TZ, which the clock reading's zone set-up reads as it
// would a shell's.
void BackendArguments(int*, char***) {
  int size = PageZoneSize();
  if (size < 0) return;
  char* zone = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
  if (zone == nullptr) return;
  PageZoneCopy(zone, size + 1);
  setenv("TZ", zone, 1);
  std::free(zone);
}
void BackendRowsOutput() {}
bool BackendReaderGone(int error) { return error == EPIPE; }

// The page's grid is always there, and always 80 x 25.
int BackendCheck() { return 0; }

int BackendStart(BackendEndHook atEnd) {
  BackendKeepEndHook(atEnd);
  WebFrameInvalidate(&session.front);
  DevReset(kWebColumns, kWebRows);
  DevSetCellsReadable(false);  // as on a terminal, which can't be asked for a cell
  DevAttachKeySource(WebReadKey);
  session.active = true;
  return 0;
}

void BackendFlush() {
  if (!session.active) return;
  WebFramePlan(DevScreen(), BackendBells(DevTakeBells()), &session.front, &session.frame);
  // Rows sent, or bells rung: a frame with neither changes nothing.
  if (session.frame.words[3] > 0 || session.frame.words[2] > 0) PageFrame(session.frame.words, session.frame.size);
}

void BackendRestore() {
  if (!session.active) return;
  BackendFlush();
  session.active = false;
}

void BackendEnd(int status) {
  BackendFlush();
  int offerRow = OfferRow();
  BackendRestore();
  BackendRunEndHook();
  for (;;) PageEnd(status, offerRow);
}
