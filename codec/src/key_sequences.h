// The keys' escape sequences: a finished one turned into its key.
#pragma once

#include <cstdint>

#include "keys.h"

// The key of a finished sequence ESC '[' or 'O', parameters, final, with
// the PC's code for its modifiers (which the sequence adds to); 0 for one
// that is no key here (it is then swallowed).
uint8_t KeySequenceScan(const uint8_t* sequence, int length, int modifiers);
