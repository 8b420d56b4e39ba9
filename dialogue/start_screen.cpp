// The program's entry and the start screen with the prompt for the range.
#include "console/console.h"
#include "dialogue/pick.h"

// Paints the start screen in white on blue; leaves the cursor behind the
// prompt, at column 59 of row 7, where the range field begins.
void PickStartScreen() {
  ConSetWindow(0, 0, 80, 25);  // refused by the console: the window stays the whole screen
  ConSetTextColor(15);
  ConSetTextBackground(1);
  ConClearWindow();
  ConGotoXY(23, 2);
  ConPrintf("Pick 6 TAVEK Random Number Generator");
  ConGotoXY(29, 5);
  ConPrintf("Version 3.0 - 12/05/93");
  ConGotoXY(20, 7);
  ConPrintf("Enter the Upper Number of your TAVEK > ");
}

// Runs the whole dialogue; returns only if pickExit does.
void PickMain() {
  PickStartScreen();
  PickRangeEntry();
  // A range of fewer than six values could never fill a row, so the user is
  // asked again. Each new try starts from 0, as the first one did, so that a
  // field without digits shows 0 rather than the previous entry.
  while (!PickRangeDrawable()) {
    enteredUpper = 0;
    PickStartScreen();
    PickRangeEntry();
  }
  ConClearWindow();
  PickWindow();
}
