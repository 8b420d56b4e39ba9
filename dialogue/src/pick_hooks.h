// What the dialogue offers its tests, and no other caller.
#pragma once

// Draws six distinct numbers in 1..|enteredUpper| and writes them in
// ascending order on the given screen row, columns 1-61, as the picks
// window writes each of its rows. Draws nothing when the range cannot give
// six distinct numbers, since the draw would not end.
void PickDrawRow(int row);
