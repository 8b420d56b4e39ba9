// The keyboard unit's record and its side of ConReset.
#pragma once

#include <cstdint>

// The keyboard's one record: a one-key push-back slot and the second half of
// an extended key still to be delivered. Its initialisers are the start
// state: with 0 in pendingPrefix the first read would return a scan code
// instead of waiting for a key.
struct KeyboardState {
  uint8_t hasPushedKey = 0;  // 1 while a key waits in pushedKey
  uint8_t pushedKey = 0;
  uint8_t pendingPrefix = 0xFF;  // 0x00 or 0xE0 while a scan code waits; 0xFF when none
  uint8_t pendingScanCode = 0;
};

// Puts the keyboard's record back to its start values.
void ConResetKeyboard();
