// The Linux terminal behind the device: raw mode, rendering of the grid,
// key decoding and signals. Start-up calls TermStart once, before ConInit.
#pragma once

// Checks that standard output is a terminal of at least 80 x 25, then sets
// raw mode, installs the signal handlers, the exit-time restore and the key
// source, and sizes the grid to the terminal. Returns 0, or the exit status
// (2) after one line on standard error when the terminal can't be used.
int TermStart();

// Sends what changed in the grid since the last flush, in one write.
void TermFlush();
