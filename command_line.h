// The command line: what pick6 was asked to do, read with getopt_long as
// its neighbours read theirs, and the text of --help.
#pragma once

#include <cstdint>
#include <cstdio>

struct Command {
  enum Kind { kDialogue, kPrint, kHelp, kVersion, kUsage };
  Kind kind;
  const char* savePath;  // --save's FILE; null without --save
  int32_t upper;         // --print's UPPER and COUNT
  int32_t count;
};

// Reads the options: --save FILE (or --save=FILE), --print UPPER [COUNT],
// -h/--help, -V/--version, and "--" before operands; long options may be
// abbreviated to any unique prefix. A bad command line gives kUsage after
// one line on standard error that names what is wrong, and "Try 'pick6
// --help'.".
Command CommandRead(int argc, char** argv);

// The text of --help.
void CommandWriteHelp(FILE* out);

// Writes text to standard error with its control bytes and backslashes as
// \xHH, so that what a user passed cannot send the terminal a control
// sequence.
void CommandPutQuoted(const char* text);
