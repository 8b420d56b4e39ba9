// The picks window: rows of six distinct numbers, keep, reject or quit.
#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "console.h"
#include "journal.h"
#include "pick.h"
#include "pick_hooks.h"
#include "random.h"
#include "status.h"

namespace {

constexpr int kRowsPerScreen = 20;
constexpr int kFirstPickRow = 3;
static_assert(kPickRowSize == kJournalRowSize, "the journal keeps the rows as drawn");

void ExitWithStatus(int status) { std::exit(status); }

PickExit pickExit = ExitWithStatus;

// Folds a to z only, as toupper does in the "C" locale the program runs
// in; by hand, so that no locale could ever fold a byte 128-255 into Q or N.
int FoldKey(int key) {
  if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
  return key;
}

bool InRow(const PickRow& row, int32_t candidate) {
  for (int32_t number : row.numbers)
    if (number == candidate) return true;
  return false;
}

void ShowTitle(bool firstScreen) {
  ConGotoXY(24, 1);
  if (firstScreen)
    ConPrintf("Pick 6 1-%d Tavek Picks Window\n\n", rangeLimit);
  else
    ConPrintf("Pick 6 1-%d Tavek Picks Window\n", rangeLimit);
}

void ShowPrompt() {
  ConGotoXY(7, 25);
  ConPrintf("Keep this pick? Press N = Reject, Q = Quit, any other to continue.. ");
}

// Leaves a black screen with the sign-off; CR LF puts the shell's prompt at
// the start of the next row.
void Quit() {
  ConSetTextBackground(0);
  ConClearWindow();
  ConGotoXY(6, 2);
  ConPrintf("Pick 6 TAVEK Random Number Generator - good luck!\r\n");
  pickExit(kExitOk);
}

// Waits for a key once the screen is full, then starts a fresh reseeded one.
void NewScreen() {
  ConGotoXY(7, 25);
  ConPrintf("         All Picks Made for This Screen.. Press any key....           ");
  ConGetKey();
  ConClearWindow();
  ShowTitle(false);
  RndSeedFromClock();
}

// Draws a row and writes it on the given screen row, columns 1-61; false,
// with nothing drawn, when the range can't give six distinct numbers.
bool DrawRowOn(int screenRow, PickRow* drawn) {
  if (!PickRangeDrawable()) return false;
  *drawn = PickDraw(enteredUpper);
  ConGotoXY(1, screenRow);
  ConPrintf("              ");
  for (int k = 0; k < kPickRowSize; ++k) {
    int32_t number = drawn->numbers[k];
    if (number < 10) ConPrintf(" ");  // keeps every number two columns wide
    if (k < kPickRowSize - 1)
      ConPrintf("%d   -   ", number);
    else
      ConPrintf("%d", number);
  }
  return true;
}

}  // namespace

PickExit PickSetExit(PickExit exitRoutine) {
  PickExit previous = pickExit;
  pickExit = exitRoutine;
  return previous;
}

PickRow PickDraw(int32_t upper) {
  assert(upper >= kPickRowSize || upper <= -kPickRowSize);
  PickRow row = {};  // 0 is never drawn
  for (int32_t& place : row.numbers) {
    int32_t candidate = 1 + RndBelow(upper);
    while (InRow(row, candidate)) candidate = 1 + RndBelow(upper);
    place = candidate;
  }
  std::sort(row.numbers, row.numbers + kPickRowSize);
  return row;
}

void PickDrawRow(int row) {
  PickRow drawn;
  DrawRowOn(row, &drawn);
}

void PickWindow() {
  ShowTitle(true);
  RndSeedFromClock();
  for (int n = 0;; ++n) {
    PickRow drawn;
    bool isDrawn = DrawRowOn(n + kFirstPickRow, &drawn);
    ShowPrompt();
    int answer = FoldKey(ConGetKey());
    if (answer == 'Q') {
      Quit();
      return;  // only a way out put in place by a test comes back here
    }
    if (answer == 'N') {
      ConGotoXY(1, n + kFirstPickRow);
      ConPrintf("                                        ");
      n = n - 1;  // the same row is drawn again
    } else if (isDrawn) {
      JournalKeep(rangeLimit, drawn.numbers);  // before anything else is drawn
    }
    if (n == kRowsPerScreen - 1) {
      NewScreen();
      n = -1;
    }
  }
}
