// Rows for a script: the picks window's draws as lines of text.
#include "pick.h"
#include "random.h"

namespace {

// The longest line: six numbers of 10 digits, five spaces, a newline.
constexpr size_t kLineMax = 6 * 10 + 5 + 1;

// A static buffer, so that a batch costs no stack and no allocation.
char batch[kPickPrintBatch];

// Writes the decimal digits of number (drawn, so at least 1) at out;
// returns the end.
char* PutNumber(char* out, int32_t number) {
  char digits[10];
  int count = 0;
  do digits[count++] = static_cast<char>('0' + number % 10);
  while ((number /= 10) != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

}  // namespace

int PickPrintRows(int32_t upper, int32_t count, PickSink sink) {
  RndSeedFromClock();
  size_t used = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (kPickPrintBatch - used < kLineMax) {
      if (int stop = sink(batch, used)) return stop;
      used = 0;
    }
    PickRow row = PickDraw(upper);
    char* out = batch + used;
    for (int k = 0; k < kPickRowSize; ++k) {
      out = PutNumber(out, row.numbers[k]);
      *out++ = k < kPickRowSize - 1 ? ' ' : '\n';
    }
    used = static_cast<size_t>(out - batch);
  }
  return used > 0 ? sink(batch, used) : 0;
}
