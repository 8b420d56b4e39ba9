// The keyboard unit's side of ConReset.
#pragma once

// Puts the keyboard's record back to its start values.
void ConResetKeyboard();
