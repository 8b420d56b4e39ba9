// What the terminal port checks before it takes the terminal: that input
// and output are one terminal that can be read, and a size where the
// terminal reports none.
#pragma once

// Whether descriptors a and b are open on one terminal device.
bool TermSameTerminal(int a, int b);

// Whether standard input is a terminal that can be read: closed, a file, a
// directory or a pipe would give no keys, or keys nobody typed.
bool TermInputIsTerminal();

// A size from the environment variable name: a whole number from 1 up,
// else 0.
int TermSizeFromEnvironment(const char* name);
