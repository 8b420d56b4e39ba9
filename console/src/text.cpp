// Text output: the character writer with its four control characters, wrap
// and scroll, one character, and formatted output in batches.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "console.h"
#include "device.h"

namespace {

constexpr int kWrapLineStep = 1;  // rows the cursor moves down at a wrap

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;

// ConPrintf hands the writer at most this many characters at a time, so a
// line of text costs one ConWriteText call.
constexpr int kBatchSize = 80;
// What ConPrintf formats on the stack: every text the dialogue writes fits
// many times over; only a longer result takes the heap.
constexpr int kStackFormatSize = 1024;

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
  DevWriteCharStrAtt(at.run, at.runLength, at.column - at.runLength, at.row, ConState().attribute);
  at.runLength = 0;
}

// Acts on one byte of text: a control character moves the cursor (or
// rings), anything else joins the run. byte points into the caller's text.
void TakeByte(WriterCursor& at, const uint8_t* byte) {
  switch (*byte) {
    case kBell:
      FlushRun(at);
      DevBeep();
      break;
    case kBackspace:
      FlushRun(at);
      if (at.column > ConState().windowLeft) --at.column;  // nothing is erased
      break;
    case kLineFeed:
      FlushRun(at);
      ++at.row;  // the column stays: only CR goes back to the edge
      break;
    case kCarriageReturn:
      FlushRun(at);
      at.column = ConState().windowLeft;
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
  const ConsoleState& s = ConState();
  if (at.column > s.windowRight) {
    FlushRun(at);
    at.column = s.windowLeft;
    at.row += kWrapLineStep;
  }
  if (at.row > s.windowBottom) {
    FlushRun(at);
    ConScrollWindow(s.windowLeft, s.windowTop, s.windowRight, s.windowBottom, 1);
    --at.row;
  }
}

// One ConPrintf call's characters on their way to the writer.
struct FormatBuffer {
  uint8_t text[kBatchSize];  // produced and not yet handed to the writer
  int used;                  // bytes of text in use
  int produced;              // characters produced by this call so far
};

// Adds one character, handing a full batch to the writer first.
void Produce(FormatBuffer& buffer, char c) {
  if (buffer.used == kBatchSize) {
    ConWriteText(buffer.text, kBatchSize);
    buffer.used = 0;
  }
  buffer.text[buffer.used++] = static_cast<uint8_t>(c);
  ++buffer.produced;
}

// Writes count formatted characters in batches; returns how many.
int WriteFormatted(const char* formatted, int count) {
  FormatBuffer buffer{{}, 0, 0};
  for (int i = 0; i < count; ++i) Produce(buffer, formatted[i]);
  if (buffer.used > 0) ConWriteText(buffer.text, buffer.used);
  return buffer.produced;
}

}  // namespace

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

int ConPutChar(int ch) {
  uint8_t byte = static_cast<uint8_t>(ch & 0xFF);
  return ConWriteText(&byte, 1);
}

int ConPrintf(const char* format, ...) {
  char text[kStackFormatSize];
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  int written = 0;
  if (length >= 0 && length < kStackFormatSize) {
    written = WriteFormatted(text, length);
  } else if (length >= 0) {
    char* whole = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (whole && std::vsnprintf(whole, static_cast<size_t>(length) + 1, format, again) == length)
      written = WriteFormatted(whole, length);
    else
      written = WriteFormatted(text, kStackFormatSize - 1);
    std::free(whole);
  }
  va_end(again);
  return written;
}
