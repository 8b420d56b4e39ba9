// The start screen with the prompt for the range.
#include "console.h"
#include "pick.h"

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
