// The built-in dialect: the description of a terminal without an entry,
// made of xterm's own strings.
#include <cstring>

#include "description.h"

namespace {

struct BuiltInString {
  const char* name;
  const char* text;
};

constexpr BuiltInString kBuiltInStrings[] = {
    {"cup", "\x1b[%i%p1%d;%p2%dH"},
    {"hpa", "\x1b[%i%p1%dG"},
    {"vpa", "\x1b[%i%p1%dd"},
    {"cuf", "\x1b[%p1%dC"},
    {"cub", "\x1b[%p1%dD"},
    {"cuu", "\x1b[%p1%dA"},
    {"cud", "\x1b[%p1%dB"},
    {"setaf", "\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m"},
    {"setab", "\x1b[%?%p1%{8}%<%t4%p1%d%e10%p1%{8}%-%d%;m"},
    {"cr", "\r"},
    {"home", "\x1b[H"},
    {"ri", "\x1bM"},
    {"ind", "\n"},
    {"cuf1", "\x1b[C"},
    {"cub1", "\b"},
    {"cuu1", "\x1b[A"},
    {"cud1", "\n"},
    {"sgr0", "\x1b[m"},
    {"op", "\x1b[39;49m"},
    {"bold", "\x1b[1m"},
    {"blink", "\x1b[5m"},
    {"el", "\x1b[K"},
    {"ed", "\x1b[J"},
    {"clear", "\x1b[H\x1b[2J"},
};

int BuiltInFlag(const char* name) { return std::strcmp(name, "am") == 0 || std::strcmp(name, "xenl") == 0 ? 1 : 0; }

int BuiltInNumber(const char* name) { return std::strcmp(name, "colors") == 0 ? 16 : -1; }

const char* BuiltInText(const char* name) {
  for (const BuiltInString& s : kBuiltInStrings)
    if (std::strcmp(s.name, name) == 0) return s.text;
  return nullptr;
}

// Made on first use by a flag, not by a guarded static: the guard's
// runtime, and the unwinder it brings along, would cost every start-up.
// Only the main thread draws.
TerminalDescription builtIn;
bool builtInMade = false;

}  // namespace

const TerminalDescription& DescBuiltIn() {
  if (!builtInMade) {
    builtIn = DescFromEntry(DescEntry{BuiltInFlag, BuiltInNumber, BuiltInText});
    builtIn.known = false;
    builtInMade = true;
  }
  return builtIn;
}
