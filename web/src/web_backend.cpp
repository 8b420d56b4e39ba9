// The browser's port of the run loop: the program runs in the page as
// WebAssembly. Each frame goes as the renderer's bytes, in the built-in
// xterm dialect, to the page's terminal widget in one write; the wait for
// the bytes that the widget sends for what is typed does not hold up the
// page (it unwinds to the browser and resumes when they come).
#include <emscripten/emscripten.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "backend_port.h"
#include "device.h"
#include "render.h"
#include "status.h"
#include "web_input.h"

namespace {

// The widget is 80 x 25 whatever the window: the page scales its font.
constexpr RenderTarget kWidget{kBackendNeededColumns, kBackendNeededRows, true, nullptr};

// What the widget shows, and the frame built for it: their room made at
// start, for the widget's 80 x 25.
RenderFront front;
RenderOutput output;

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

void Write() {
  if (output.size > 0) PageWrite(output.bytes, output.size);
}

bool MakeRoom() { return RenderReserve(kWidget.columns, kWidget.rows, kBackendMaxBells, nullptr, &front, &output); }

// The quit key leaves the cursor at the start of the line below the
// sign-off, where the page's offer to start again goes; any other way out
// leaves it inside the picture.
void GiveWidgetBack() {
  if (DevScreen().cursorColumn != 0) {
    RenderBelowPicture(nullptr, kWidget.rows, &front, &output);
    Write();
  }
  RenderRestore(nullptr, &front, &output);
  Write();
}

}  // namespace

const char kPortScreenName[] = "a page";

// The widget is always there, and always 80 x 25.
const char* PortCheck(int* columns, int* rows) {
  *columns = kWidget.columns;
  *rows = kWidget.rows;
  return nullptr;
}

const PortSetting kPortSettings[] = {{"not enough memory for the picture", MakeRoom, GiveWidgetBack}};
const int kPortSettingCount = 1;

PortGrid PortGridOf() { return PortGrid{kWidget.columns, kWidget.rows, true}; }

void PortSize(int* columns, int* rows) { PortCheck(columns, rows); }

// Never a notice: the widget is never too small.
bool PortDraw(const DeviceScreen& grid, const char*, int bells) {
  RenderFrame(grid, bells, &front, kWidget, &output);
  Write();
  return true;
}

// Ctrl-C and Ctrl-\ end the run as the signals they are on a terminal.
PortWaited PortWait(int timeoutMs, PortInput* input) {
  input->byteCount = PageRead(input->bytes, kPortMaxBytes, timeoutMs);
  if (input->byteCount == 0) return kPortTimedOut;
  int signal = WebInputSignal(input->bytes, &input->byteCount);
  if (signal == 0) return kPortWoke;
  input->endStatus = ExitForSignal(signal);
  return kPortEnd;
}

void PortExit(int status) {
  for (;;) PageEnd(status);
}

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
