// Text output: the character writer with its four control characters, wrap
// and scroll, one character, and formatted output in batches.
#include <cstdarg>
#include <cstdio>

#include "console/console.h"
#include "console/device.h"

const int wrapLineStep = 1;

namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
constexpr int kBellFrequency = 3000;  // Hz
constexpr int kBellDuration = 100;    // ms

// ConPrintf hands the writer at most this many characters at a time, so a
// line of text costs one ConWriteText call.
constexpr int kBatchSize = 80;
// The longest text one ConPrintf call writes; more than ten full 80 x 25
// screens would be past it. Longer results are cut here (see ConPrintf).
constexpr int kFormatLimit = 1024;

// Where ConWriteText stands: the cursor it will hand back, and the ordinary
// characters taken in but not yet written. The run is a slice of the
// caller's text that ends just left of the cursor on the cursor row.
struct WriterCursor {
  int column;
  int row;
  const uint8_t* run;
  int runLength;
};

// Writes the pending run, if any, in the attribute of this moment.
void FlushRun(WriterCursor& at) {
  if (at.runLength == 0) return;
  DevWriteCharStrAtt(at.run, at.runLength, at.row, at.column - at.runLength, consoleState.attribute);
  at.runLength = 0;
}

// Acts on one byte of text: a control character moves the cursor (or
// rings), anything else joins the run. byte points into the caller's text.
void TakeByte(WriterCursor& at, const uint8_t* byte) {
  switch (*byte) {
    case kBell:
      FlushRun(at);
      DevBeep(kBellFrequency, kBellDuration);
      break;
    case kBackspace:
      FlushRun(at);
      if (at.column > consoleState.windowLeft) --at.column;  // nothing is erased
      break;
    case kLineFeed:
      FlushRun(at);
      ++at.row;  // the column stays: only CR goes back to the edge
      break;
    case kCarriageReturn:
      FlushRun(at);
      at.column = consoleState.windowLeft;
      break;
    default:
      if (at.runLength == 0) at.run = byte;
      ++at.runLength;
      ++at.column;
      break;
  }
}

// Wraps past the right edge and scrolls past the bottom, checked after
// every byte so that a full last column wraps (and scrolls) at once.
void KeepInWindow(WriterCursor& at) {
  const ConsoleState& s = consoleState;
  if (at.column > s.windowRight) {
    FlushRun(at);
    at.column = s.windowLeft;
    at.row += wrapLineStep;
  }
  if (at.row > s.windowBottom) {
    FlushRun(at);
    ConScrollWindow(s.windowLeft, s.windowTop, s.windowRight, s.windowBottom, 1);
    --at.row;
  }
}

// What one ConPrintf call formatted, before it goes to the writer.
struct FormatBuffer {
  char text[kFormatLimit + 1];  // +1 for vsnprintf's closing 0
  int produced;                 // characters in text, at most kFormatLimit
};

// Hands count bytes of text to the writer in batches of at most kBatchSize.
void WriteInBatches(const char* text, int count) {
  for (int start = 0; start < count; start += kBatchSize) {
    int batch = count - start < kBatchSize ? count - start : kBatchSize;
    ConWriteText(reinterpret_cast<const uint8_t*>(text + start), batch);
  }
}

}  // namespace

// Writes count bytes at the cursor in the current attribute. BEL rings, BS
// steps left (not past the window's left edge), LF steps down, CR goes to
// the left edge; every other byte is shown. Wraps at the right edge and
// scrolls the window up at the bottom. Reads the cursor once and places it
// once; one device write per run of shown bytes. Returns the last byte
// taken, 0 when count is 0.
int ConWriteText(const uint8_t* text, int count) {
  WriterCursor at{ConCursorColumn(), ConCursorRow(), text, 0};
  int last = 0;
  for (int i = 0; i < count; ++i) {
    last = text[i];
    TakeByte(at, text + i);
    KeepInWindow(at);
  }
  FlushRun(at);
  ConSetCursor(at.column, at.row);
  return last;
}

// Writes the byte ch AND 0xFF through the writer and returns it.
int ConPutChar(int ch) {
  uint8_t byte = static_cast<uint8_t>(ch & 0xFF);
  return ConWriteText(&byte, 1);
}

// Formats as printf does and writes the result at the cursor, kBatchSize
// characters per writer call. Returns the number of characters written.
// A result longer than kFormatLimit is cut at kFormatLimit: the text
// stays bounded on the stack and nothing is allocated. A format that
// vsnprintf can't encode writes nothing and returns 0.
int ConPrintf(const char* format, ...) {
  FormatBuffer buffer;
  va_list args;
  va_start(args, format);
  buffer.produced = std::vsnprintf(buffer.text, sizeof buffer.text, format, args);
  va_end(args);
  if (buffer.produced < 0) return 0;
  if (buffer.produced > kFormatLimit) buffer.produced = kFormatLimit;
  WriteInBatches(buffer.text, buffer.produced);
  return buffer.produced;
}
