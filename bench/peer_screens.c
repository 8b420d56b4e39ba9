/* The bench's peer: pick6's screens drawn by a plain ncurses program, key
 * for key, so that its output can be measured beside pick6's on the same
 * pty. One refresh per key, as pick6 writes once per key. The numbers come
 * from pick6's generator, seeded from time(NULL) at the same moments (the
 * picks window opening and each new screen), so that with TZ=UTC0 both show
 * the same rows when they read the clock in the same second.
 *
 *   peer_screens            white on blue through colour pair 1
 *   peer_screens --assume   white on blue as ncurses' default colours
 *                           (assume_default_colors), no pair
 *   peer_screens --terminal white on blue as the terminal's own default
 *                           colours (use_default_colors), no pair: no colour
 *                           to send but for the sign-off */
#include <curses.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kUpper = 49, kRowsPerScreen = 20, kFirstPickRow = 3, kPicksPerRow = 6 };

static uint32_t state;

/* 1 + a value below upper, as pick6 draws it: one step of the 32-bit LCG,
 * the low 31 bits, the remainder. */
static int Candidate(int upper) {
  state = state * 22695477u + 1u;
  return 1 + (int)((state & 0x7FFFFFFFu) % (uint32_t)upper);
}

static int Ascending(const void *a, const void *b) { return *(const int *)a - *(const int *)b; }

/* Screen rows and columns below are 1-based, as pick6 names them. */
static void Put(int column, int row, const char *text) { mvaddstr(row - 1, column - 1, text); }

static void DrawRow(int row, int upper) {
  int places[kPicksPerRow] = {0};
  for (int k = 0; k < kPicksPerRow; ++k) {
    int candidate;
    int repeated;
    do {
      candidate = Candidate(upper);
      repeated = 0;
      for (int j = 0; j < k; ++j) repeated |= places[j] == candidate;
    } while (repeated);
    places[k] = candidate;
  }
  qsort(places, kPicksPerRow, sizeof places[0], Ascending);
  char text[80];
  int n = snprintf(text, sizeof text, "              ");
  for (int k = 0; k < kPicksPerRow; ++k)
    n += snprintf(text + n, sizeof text - (size_t)n, k + 1 < kPicksPerRow ? "%2d   -   " : "%2d", places[k]);
  Put(1, row, text);
}

static void ShowTitle(int rangeLimit) {
  char text[64];
  snprintf(text, sizeof text, "Pick 6 1-%d Tavek Picks Window", rangeLimit);
  Put(24, 1, text);
}

static void ShowPrompt(void) { Put(7, 25, "Keep this pick? Press N = Reject, Q = Quit, any other to continue.. "); }

int main(int argc, char **argv) {
  const char *mode = argc > 1 ? argv[1] : "";
  setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  start_color();
  chtype blue;
  if (strcmp(mode, "--assume") == 0) {
    assume_default_colors(COLOR_WHITE, COLOR_BLUE);
    blue = A_BOLD;
  } else if (strcmp(mode, "--terminal") == 0) {
    use_default_colors();
    blue = A_BOLD;
  } else {
    init_pair(1, COLOR_WHITE, COLOR_BLUE);
    blue = COLOR_PAIR(1) | A_BOLD;
  }
  init_pair(2, COLOR_WHITE, COLOR_BLACK);

  /* The start screen and the two-digit field for the highest number. */
  bkgd(blue);
  erase();
  Put(23, 2, "Pick 6 TAVEK Random Number Generator");
  Put(29, 5, "Version 3.0 - 12/05/93");
  Put(20, 7, "Enter the Upper Number of your TAVEK > ");
  refresh();
  int upper = 0;
  int digits = 0;
  int key;
  while ((key = getch()) >= '0' && key <= '9' && digits < 2) {
    upper = upper * 10 + (key - '0');
    ++digits;
    addch((chtype)key);
    refresh();
  }
  /* The bench types 49; a field that gives no drawable range falls back to
   * it rather than asking again as pick6 would. */
  if (upper < kPicksPerRow) upper = kUpper;
  int rangeLimit = upper & 0x7F;

  /* The range, then the key that opens the picks window. */
  Put(14, 7, "This OS/2 Software will provide Pick-6 TAVEK numbers");
  char line[96];
  snprintf(line, sizeof line, "in the range of 1 to %d for any TAVEK that meets this criteria.", rangeLimit);
  Put(8, 8, line);
  refresh();
  getch();

  erase();
  ShowTitle(rangeLimit);
  state = (uint32_t)time(NULL);
  for (int n = 0;; ++n) {
    DrawRow(n + kFirstPickRow, upper);
    ShowPrompt();
    refresh();
    key = getch();
    if (key == 'q' || key == 'Q') break;
    if (key == 'n' || key == 'N') {
      Put(1, n + kFirstPickRow, "                                        ");
      --n;
    }
    if (n == kRowsPerScreen - 1) {
      Put(7, 25, "         All Picks Made for This Screen.. Press any key....           ");
      refresh();
      getch();
      erase();
      ShowTitle(rangeLimit);
      state = (uint32_t)time(NULL);
      n = -1;
    }
  }

  /* The sign-off on black, the cursor at the start of the next row. */
  bkgd(COLOR_PAIR(2) | A_BOLD);
  erase();
  Put(6, 2, "Pick 6 TAVEK Random Number Generator - good luck!");
  move(2, 0);
  refresh();
  endwin();
  return 0;
}
