// What the device offers its tests and the console's, and no product code:
// the count of the services whose cost the console's rules fix.
#pragma once

// How often each counted service was called. The console's cost rules (one
// write per run of characters, the cursor read once and placed once per
// write, one cell write per row cleared) are checked against them; an
// increment per call costs nothing worth saving.
struct DeviceCalls {
  long getCursor;
  long setCursor;
  long writeNCell;
  long writeCharStr;
};

// The calls counted since the last DevReset or DevClearCalls.
const DeviceCalls& DevCalls();
void DevClearCalls();
