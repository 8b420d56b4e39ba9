// The sign-off that the quit key leaves on the grid, carried into the
// user's own buffer when the run's buffer goes, so that it stays in the
// user's history as on a terminal.
#pragma once

#include <windows.h>

#include "device.h"

// Writes grid's sign-off into userOutput (when grid holds one: text on
// black, as the quit key leaves it), as a terminal shows it on Linux: from
// the start of the line below the user's last, in its colours, the blanks
// after the text left out; the cursor then starts the next line.
void WinCarrySignOff(const DeviceScreen& grid, HANDLE userOutput);
