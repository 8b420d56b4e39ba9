// The pick dialogue: start screen, range entry and picks window.
#pragma once

#include <cstdint>

extern int32_t enteredUpper;  // the number as typed: bounds the draw
extern int32_t rangeLimit;    // the number as shown: enteredUpper AND 0x7F

// Ends the process; std::exit unless a test puts its own in place.
extern void (*pickExit)(int code);

void PickMain();
void PickStartScreen();
void PickRangeEntry();
void PickWindow();
void PickDrawRow(int row);

// True when enteredUpper leaves at least six distinct values to draw, so
// that a row of six distinct numbers can be completed.
bool PickRangeDrawable();
