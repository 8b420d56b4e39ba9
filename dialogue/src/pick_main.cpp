// The dialogue's entry and its two globals.
#include "console.h"
#include "pick.h"

int32_t enteredUpper = 0;
int32_t rangeLimit = 0;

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
