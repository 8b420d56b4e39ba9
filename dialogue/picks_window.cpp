// The picks window: rows of six distinct numbers, keep, reject or quit.
#include <algorithm>
#include <cstdlib>

#include "console.h"
#include "pick.h"
#include "random.h"

namespace {

constexpr int kRowsPerScreen = 20;
constexpr int kFirstPickRow = 3;
constexpr int kPicksPerRow = 6;

void ExitProcess(int code) { std::exit(code); }

// Folds a to z only, as toupper does in the "C" locale the program runs
// in; by hand, so that no locale could ever fold a byte 128-255 into Q or N.
int FoldKey(int key) {
  if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
  return key;
}

bool InRow(const int32_t* places, int32_t candidate) {
  for (int k = 0; k < kPicksPerRow; ++k)
    if (places[k] == candidate) return true;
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
  pickExit(0);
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

}  // namespace

void (*pickExit)(int code) = ExitProcess;

void PickDrawRow(int row) {
  if (!PickRangeDrawable()) return;
  int32_t places[kPicksPerRow] = {0, 0, 0, 0, 0, 0};  // 0 is never drawn
  ConGotoXY(1, row);
  ConPrintf("              ");
  for (int k = 0; k < kPicksPerRow; ++k) {
    int32_t candidate = 1 + RndBelow(enteredUpper);
    while (InRow(places, candidate)) candidate = 1 + RndBelow(enteredUpper);
    places[k] = candidate;
  }
  std::sort(places, places + kPicksPerRow);
  for (int k = 0; k < kPicksPerRow; ++k) {
    if (places[k] < 10) ConPrintf(" ");  // keeps every number two columns wide
    if (k < kPicksPerRow - 1)
      ConPrintf("%d   -   ", places[k]);
    else
      ConPrintf("%d", places[k]);
  }
}

void PickWindow() {
  ShowTitle(true);
  RndSeedFromClock();
  for (int n = 0;; ++n) {
    PickDrawRow(n + kFirstPickRow);
    ShowPrompt();
    int answer = FoldKey(ConGetKey());
    if (answer == 'Q') {
      Quit();
      return;  // only a replaced pickExit comes back here
    }
    if (answer == 'N') {
      ConGotoXY(1, n + kFirstPickRow);
      ConPrintf("                                        ");
      n = n - 1;  // the same row is drawn again
    }
    if (n == kRowsPerScreen - 1) {
      NewScreen();
      n = -1;
    }
  }
}
