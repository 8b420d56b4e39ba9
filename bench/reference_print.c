/* The --print reference for the bench: the same rows drawn the plain C way.
 * The generator and the draw of the picks window (a 32-bit LCG, a candidate
 * per step, a repeat drawn again, the row sorted), seeded with the time in
 * seconds, and each row written with printf into a fully buffered stdout.
 *   reference_print UPPER COUNT */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static uint32_t state;

static int32_t below(int32_t n) {
  state = state * 22695477u + 1u;
  return (int32_t)(state & 0x7FFFFFFFu) % n;
}

int main(int argc, char **argv) {
  if (argc != 3) return 2;
  int32_t upper = atoi(argv[1]);
  long count = atol(argv[2]);
  if (upper < 6) return 2;
  static char out[65536];
  setvbuf(stdout, out, _IOFBF, sizeof out);
  state = (uint32_t)time(NULL);
  for (long i = 0; i < count; ++i) {
    int32_t row[6] = {0, 0, 0, 0, 0, 0};
    for (int k = 0; k < 6; ++k) {
      int32_t candidate;
      int repeated;
      do {
        candidate = 1 + below(upper);
        repeated = 0;
        for (int j = 0; j < k; ++j) repeated |= row[j] == candidate;
      } while (repeated);
      /* Insertion keeps the row sorted as it grows. */
      int j = k;
      for (; j > 0 && row[j - 1] > candidate; --j) row[j] = row[j - 1];
      row[j] = candidate;
    }
    printf("%d %d %d %d %d %d\n", row[0], row[1], row[2], row[3], row[4], row[5]);
  }
  return fflush(stdout) == 0 ? 0 : 1;
}
