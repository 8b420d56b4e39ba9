// What the device offers its tests and the console's, and no product code:
// the count of the services whose cost the console's rules fix, and the
// keyboard's mode as it stands.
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

// The keyboard's input mode as it stands, whether or not DevKbdGetStatus
// would report it; and a DevKbdGetStatus that fails, as a keyboard without
// status would. DevReset restores one that answers.
int DevKeyboardMode();
void DevSetKeyboardStatusFails(bool fails);
