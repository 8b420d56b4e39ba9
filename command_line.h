// The command line: what pick6 was asked to do, read with getopt_long as
// its neighbours read theirs, and the texts of --help and --version.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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

// The text of --help, in the GNU layout: the usage lines, the options, the
// exit statuses, then where to report bugs and the home page, each only
// where the build names one (PICK6_BUG_ADDRESS, PICK6_HOMEPAGE).
void CommandWriteHelp(FILE* out);

// The text of --version, in the GNU form: the name and version, the
// copyright line, the licence line and the warranty line.
void CommandWriteVersion(FILE* out);

// Writes text quoted as a shell word, as coreutils quotes file names in
// its messages: in single quotes, a quote as '\'', and every byte that is
// no printable character (a control byte, a byte of no well-formed UTF-8
// sequence, a C1 control) as a $'...' escape, so that what a user passed
// shows as typed and cannot send the terminal a control sequence. An empty
// text is ''; a text of printable characters with a quote (an apostrophe)
// and none of " $ ` \ ! is "text".
void CommandPutQuoted(FILE* out, const char* text);

// The UTF-8 of text, a command-line word as Windows gives it: UTF-16 code
// units, each in a wchar_t, up to a terminating 0. A surrogate that is not
// half of a pair gives U+FFFD, as Windows' own conversion does.
std::string CommandUtf8FromUtf16(const wchar_t* text);
