// The pick dialogue: start screen, range entry and picks window.
#pragma once

#include <cstddef>
#include <cstdint>

extern int32_t enteredUpper;  // the number as typed: bounds the draw
extern int32_t rangeLimit;    // the number as shown: enteredUpper AND 0x7F

// How the dialogue ends the process with a status: std::exit unless
// start-up or a test puts its own way out in place.
using PickExit = void (*)(int status);
// Puts exitRoutine in place of the way out in use and returns that one.
PickExit PickSetExit(PickExit exitRoutine);

// Runs the whole dialogue: start screen, range entry (asked again until six
// numbers can be drawn), then the picks window. Returns only if the way out
// does (PickSetExit).
void PickMain();
// Paints the start screen in white on blue; leaves the cursor behind the
// prompt, at column 59 of row 7, where the range field begins.
void PickStartScreen();
// Reads the highest number at the cursor, shows the range it gives and waits
// for a key. Sets enteredUpper (only when the field takes a digit) and
// rangeLimit.
void PickRangeEntry();
// The main loop: fills screens of twenty rows until the user quits. Returns
// only if the way out does.
void PickWindow();

// The numbers of one row.
constexpr int kPickRowSize = 6;
struct PickRow {
  int32_t numbers[kPickRowSize];  // distinct, ascending
};

// Draws six distinct numbers in 1..|upper| as the picks window does (one
// generator step per candidate, a repeated candidate drawn again) and sorts
// them ascending. |upper| must be at least 6 (PickRangeDrawable), or the
// draw would not end.
PickRow PickDraw(int32_t upper);

// Where PickPrintRows sends its text: size bytes of whole lines. Returns 0,
// or non-zero to stop the rows.
using PickSink = int (*)(const char* bytes, size_t size);
// The most bytes PickPrintRows hands its sink at once.
constexpr size_t kPickPrintBatch = 65536;
// Seeds the generator from the clock once, as the picks window does when it
// opens, then draws count rows for upper (at least 6: PickDraw) in the
// window's order and sends each as a line: the six numbers ascending,
// separated by single spaces. Returns 0, or the sink's non-zero answer, at
// which it stops.
int PickPrintRows(int32_t upper, int32_t count, PickSink sink);

// True when enteredUpper leaves at least six distinct values to draw, so
// that a row of six distinct numbers can be completed.
bool PickRangeDrawable();
