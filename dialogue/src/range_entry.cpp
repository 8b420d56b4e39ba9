// The range entry: the two-character field for the game's highest number.
#include "console.h"
#include "pick.h"

void PickRangeEntry() {
  ConScanf("%2d", &enteredUpper);
  rangeLimit = enteredUpper & 0x7F;
  ConGetKey();  // the key that ended the field, put back by it
  ConGotoXY(14, 7);
  ConPrintf("This OS/2 Software will provide Pick-6 TAVEK numbers");
  ConGotoXY(8, 8);
  ConPrintf("in the range of 1 to %d for any TAVEK that meets this criteria.", rangeLimit);
  ConGetKey();
}

// The draw gives 1..|enteredUpper|; enteredUpper stays within -9..99, but
// the test is written without abs so that no value can overflow.
bool PickRangeDrawable() { return enteredUpper >= 6 || enteredUpper <= -6; }
