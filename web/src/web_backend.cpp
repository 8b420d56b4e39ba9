// The browser's side of the backend: the program runs in the page as
// WebAssembly. Each flush sends the renderer's bytes for the frame, in the
// built-in xterm dialect, to the page's terminal widget in one write; the
// key source waits for the bytes that the widget sends for what is typed
// without holding up the page (the wait unwinds to the browser and resumes
// when they come), and decodes them as a terminal's.
#include <emscripten/emscripten.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "backend.h"
#include "device.h"
#include "render.h"
#include "status.h"
#include "web_input.h"

namespace {

// The widget is 80 x 25 whatever the window: the page scales its font.
constexpr RenderTarget kWidget{kBackendNeededColumns, kBackendNeededRows, true, nullptr};

struct WebSession {
  bool active;  // the widget is ours and not yet given back
  // What the widget shows, and the frame built for it: their room made at
  // start, for the widget's 80 x 25.
  RenderFront front;
  RenderOutput output;
  WebInput input;
};

WebSession session;

// The page's side (web/page/page.js): the widget's write, its input, and
// what follows a run.
EM_JS(void, PageWrite, (const char* bytes, size_t size),
      { Module.pick6Page.write(HEAPU8.slice(bytes, bytes + size)); });

// The page's ?TZ= value, as UTF-8 of size bytes; -1 when it has none.
EM_JS(int, PageZoneSize, (), {
  const zone = Module.pick6Page.zone;
  return zone == null ? -1 : lengthBytesUTF8(zone);
});
EM_JS(void, PageZoneCopy, (char* out, int room), { stringToUTF8(Module.pick6Page.zone, out, room); });

// Up to capacity bytes typed, into buffer; 0 once timeoutMs have passed
// without any (timeoutMs -1: no limit).
EM_ASYNC_JS(int, PageRead, (uint8_t * buffer, int capacity, int timeoutMs), {
  const bytes = await Module.pick6Page.read(capacity, timeoutMs);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

// Hands the page the run's end; never resumes: the page starts a fresh run
// in a fresh instance when the user asks for one.
EM_ASYNC_JS(void, PageEnd, (int status), { await Module.pick6Page.end(status); });

void Write(const char* bytes, size_t size) {
  if (size > 0) PageWrite(bytes, size);
}

int64_t NowMs() { return static_cast<int64_t>(emscripten_get_now()); }

// The device's key source: the picture flushed, then the next key, waiting
// for the widget's bytes as long as it takes. Ctrl-C and Ctrl-\ end the run
// as the signals they are on a terminal.
int WebReadKey(DeviceKey* key) {
  for (;;) {
    if (WebInputNext(&session.input, key)) return 0;
    BackendFlush();
    uint8_t bytes[kWebInputMax];
    int64_t start = NowMs();
    int count = PageRead(bytes, kWebInputMax, WebInputTimeoutMs(session.input));
    WebInputWaited(&session.input, NowMs() - start);
    if (count == 0) {
      WebInputExpire(&session.input);
    } else if (int signal = WebInputTake(&session.input, bytes, count)) {
      BackendEnd(ExitForSignal(signal));
    }
  }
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

// The widget is always there, and always 80 x 25.
int BackendCheck() { return 0; }

int BackendStart(BackendEndHook atEnd) {
  if (!RenderReserve(kWidget.columns, kWidget.rows, kBackendMaxBells, nullptr, &session.front, &session.output))
    return BackendRefuse("not enough memory for the picture");
  BackendKeepEndHook(atEnd);
  WebInputStart(&session.input);
  DevReset(kWidget.columns, kWidget.rows);
  DevSetCellsReadable(false);  // as on a terminal, which can't be asked for a cell
  DevAttachKeySource(WebReadKey);
  session.active = true;
  return 0;
}

void BackendFlush() {
  if (!session.active) return;
  RenderFrame(DevScreen(), BackendBells(DevTakeBells()), &session.front, kWidget, &session.output);
  Write(session.output.bytes, session.output.size);
}

void BackendRestore() {
  if (!session.active) return;
  BackendFlush();
  // The quit key leaves the cursor at the start of the line below the
  // sign-off, where the page's offer to start again goes; any other way out
  // leaves it inside the picture.
  if (DevScreen().cursorColumn != 0) {
    RenderBelowPicture(nullptr, kWidget.rows, &session.front, &session.output);
    Write(session.output.bytes, session.output.size);
  }
  RenderRestore(nullptr, &session.front, &session.output);
  Write(session.output.bytes, session.output.size);
  session.active = false;
}

void BackendEnd(int status) {
  BackendRestore();
  BackendRunEndHook();
  for (;;) PageEnd(status);
}
