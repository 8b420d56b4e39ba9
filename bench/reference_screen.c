/* The start-up reference for the bench: the least a program can do to show
 * a full 80 x 25 start screen in the terminal's own terms. It reads the
 * terminal's entry with setupterm, as pick6 does, then raw mode, one write
 * of the whole screen in white on blue with the start screen's texts, the
 * cursor behind the prompt; then it waits for a key and puts the terminal
 * back. The bench links it against tinfo as pick6 is linked (the shared
 * library or the archive). */
#include <curses.h>
#include <string.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

static void place(char rows[25][80], int column, int row, const char *text) {
  memcpy(&rows[row - 1][column - 1], text, strlen(text));
}

int main(void) {
  int status = 0;
  if (setupterm(NULL, 1, &status) != 0) return 3;
  struct termios saved, raw;
  if (tcgetattr(0, &saved) != 0) return 2;
  raw = saved;
  cfmakeraw(&raw);
  tcsetattr(0, TCSAFLUSH, &raw);

  char rows[25][80];
  memset(rows, ' ', sizeof rows);
  place(rows, 23, 2, "Pick 6 TAVEK Random Number Generator");
  place(rows, 29, 5, "Version 3.0 - 12/05/93");
  place(rows, 20, 7, "Enter the Upper Number of your TAVEK > ");

  /* Auto-wrap off so the bottom-right cell never scrolls, as the program does. */
  static char out[4096];
  size_t n = 0;
  const char *head = "\x1b[?7l\x1b[H\x1b[97;44m";
  memcpy(out + n, head, strlen(head));
  n += strlen(head);
  for (int r = 0; r < 25; r++) {
    memcpy(out + n, rows[r], 80);
    n += 80;
    if (r < 24) {
      out[n++] = '\r';
      out[n++] = '\n';
    }
  }
  const char *tail = "\x1b[7;59H";
  memcpy(out + n, tail, strlen(tail));
  n += strlen(tail);
  if (write(1, out, n) != (ssize_t)n) return 1;

  char key;
  ssize_t got = read(0, &key, 1);
  tcsetattr(0, TCSAFLUSH, &saved);
  const char *bye = "\x1b[?7h\x1b[m\r\n";
  if (write(1, bye, strlen(bye)) < 0) return 1;
  return got == 1 ? 0 : 1;
}
