// The one-pass expansion of the form nearly every entry's moves take,
// beside the parameter machine of params.cpp, which it must agree with.
#include "params.h"

namespace {

// Writes value in decimal at out[*size], within capacity (one byte kept for
// the terminating NUL). False when it does not fit.
bool PutDecimal(int value, char* out, int capacity, int* size) {
  char digits[12];
  int count = 0;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do digits[count++] = static_cast<char>('0' + magnitude % 10);
  while ((magnitude /= 10) != 0);
  if (value < 0) digits[count++] = '-';
  if (*size + count >= capacity) return false;
  while (count > 0) out[(*size)++] = digits[--count];
  return true;
}

}  // namespace

// The form nearly every entry's moves take: literal bytes, %i, and %p1%d or
// %p2%d, nothing else. Expanded in one pass, without the stack machine, as
// the machine would: %i adds one to the first two parameters, once, from
// where it stands. -2 where format has any other code or padding.
int DescExpandSimple(const char* format, const int* params, int count, char* out, int capacity) {
  bool incremented = false;
  int size = 0;
  for (const char* f = format; *f;) {
    if (*f == '$' && f[1] == '<') return -2;
    if (*f != '%') {
      if (size + 1 >= capacity) return -1;
      out[size++] = *f++;
      continue;
    }
    if (f[1] == 'i') {
      incremented = true;
      f += 2;
      continue;
    }
    if (f[1] != 'p' || (f[2] != '1' && f[2] != '2') || f[3] != '%' || f[4] != 'd') return -2;
    int index = f[2] - '1';
    int value = index < count ? params[index] : 0;
    if (incremented) value = static_cast<int>(static_cast<unsigned>(value) + 1u);
    if (!PutDecimal(value, out, capacity, &size)) return -1;
    f += 5;
  }
  out[size] = '\0';
  return size;
}
