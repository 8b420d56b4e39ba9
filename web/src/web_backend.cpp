// The browser's port of the run loop: the program runs in the page as
// WebAssembly. Each frame hands the page the rows and runs of the grid that
// changed (web_frame.h), which its script puts into the DOM in one go; the
// wait for the page's next key event or text does not hold up the page (it
// unwinds to the browser and resumes when they come), and the port reads
// them through the PC's key table (web_keys.h), so the loop gets keys, not
// bytes.
#include <emscripten/emscripten.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "backend_port.h"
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

// What the page's DOM shows, and the frame built for it.
WebFront front;
WebFrame frame;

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

void Draw(const DeviceScreen& grid, int bells) {
  WebFramePlan(grid, bells, &front, &frame);
  // Rows sent, or bells rung: a frame with neither changes nothing.
  if (frame.words[3] > 0 || frame.words[2] > 0) PageFrame(frame.words, frame.size);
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
  Draw(DevScreen(), 0);
  return kWebRows - 1;
}

// The page's grid is new to each run: the first frame draws all of it.
bool TakeGrid() {
  WebFrameInvalidate(&front);
  return true;
}

// The keystroke of one input, with what a terminal makes of Ctrl-C and
// Ctrl-\ (WebKeySignal).
PortWaited TakeKey(DeviceKey key, PortInput* input) {
  int signal = WebKeySignal(key);
  if (signal > 0) {
    input->endStatus = ExitForSignal(signal);
    return kPortEnd;
  }
  if (signal == 0) {
    input->key = key;
    input->repeats = 1;
  }
  return kPortWoke;
}

}  // namespace

const char kPortScreenName[] = "a page";
const char kPortThisScreen[] = "this terminal";

// The page's grid is always there, and always 80 x 25: the page scales it.
const char* PortCheck(int* columns, int* rows) {
  *columns = kWebColumns;
  *rows = kWebRows;
  return nullptr;
}

const PortSetting kPortSettings[] = {{"the page's grid", TakeGrid, nullptr}};
const int kPortSettingCount = 1;

PortGrid PortGridOf() { return PortGrid{kWebColumns, kWebRows, true}; }

void PortSize(int* columns, int* rows) { PortCheck(columns, rows); }

// Never a notice: the grid is never too small.
bool PortDraw(const DeviceScreen& grid, const char*, int bells) {
  Draw(grid, bells);
  return true;
}

PortWaited PortWait(int timeoutMs, PortInput* input) {
  alignas(uint32_t) uint8_t buffer[kWebInputMax] = {};
  DeviceKey key;
  switch (PageRead(buffer, kWebInputMax, timeoutMs)) {
    case kWebInputKey: {
      WebKeyEvent event{reinterpret_cast<const char*>(buffer + 1),
                        reinterpret_cast<const char*>(buffer + kWebInputMax / 2), buffer[0]};
      return WebKeyFromEvent(event, &key) ? TakeKey(key, input) : kPortWoke;
    }
    case kWebInputCharacter: {
      uint32_t codePoint = static_cast<uint32_t>(buffer[0]) | static_cast<uint32_t>(buffer[1]) << 8 |
                           static_cast<uint32_t>(buffer[2]) << 16 | static_cast<uint32_t>(buffer[3]) << 24;
      return WebKeyFromCharacter(codePoint, &key) ? TakeKey(key, input) : kPortWoke;
    }
    default: return kPortTimedOut;
  }
}

void PortExit(int status) {
  int offerRow = OfferRow();
  for (;;) PageEnd(status, offerRow);
}

// The page stays after the run.
void PortHoldScreen() {}

void PortRowsOutput() {}
bool PortReaderGone(int error) { return error == EPIPE; }

// The page's ?TZ=, which the clock reading's zone set-up reads as it would
// a shell's TZ.
const char* PortTimeZone() {
  static char* zone = nullptr;
  if (zone == nullptr) {
    int size = PageZoneSize();
    if (size < 0) return nullptr;
    zone = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
    if (zone != nullptr) PageZoneCopy(zone, size + 1);
  }
  return zone;
}
