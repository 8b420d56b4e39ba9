// The page's input as a terminal's: the bytes that the terminal widget
// sends for what is typed go to the run loop's key decoder as a terminal's
// do, and the few that a terminal turns into signals are acted on as such.
// Pure, so it is tested without a browser.
#pragma once

#include <cstdint>

// Takes the *count bytes that the widget sent together. Where they hold a
// key that a terminal makes a signal of, returns that signal: SIGINT for
// Ctrl-C, SIGQUIT for Ctrl-\; the bytes are then dropped (*count 0), as a
// terminal drops the input that comes with one. Ctrl-Z, with which a
// terminal stops the program for its shell, is dropped alone: a tab has no
// shell. Otherwise returns 0, with the bytes left in place.
int WebInputSignal(uint8_t* bytes, int* count);
