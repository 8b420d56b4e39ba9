// What the parameter language's fuzz target leaves uncompared with the
// terminfo library, and how it asks the library: here rather than in the
// target, so that each rule has a unit test of its own (fuzz_rules_test).
#pragma once

#include <string>
#include <string_view>

namespace fuzz_params {

// Whether format pushes a parameter anywhere, as the library's own scan
// finds one: a %p code, not the text "p" after a "%%" nor the character
// of a constant %'p'. Without one the library pushes parameters of its
// own accord, as termcap's strings had them, where the language pops 0
// from an empty stack: such a string is left uncompared.
inline bool PushesAParameter(std::string_view format) {
  for (size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    char code = format[i + 1];
    if (code == 'p') return true;
    if (code == '%')
      ++i;
    else if (code == '\'')
      i += 2;  // onto the constant's character; the loop steps over its closing quote
  }
  return false;
}

// Whether theirs is ours cut short by a %c of a value whose low byte is 0:
// the library's NUL ends its result there, where ours has the byte 0x80.
inline bool CutByNul(const std::string& ours, const std::string& theirs) {
  return ours.size() > theirs.size() && ours.compare(0, theirs.size(), theirs) == 0 && ours[theirs.size()] == '\x80';
}

// What the library makes of a string.
enum class Library { kExpanded, kRefused, kTrapped };

// The library's expansion of format with the nine parameters p, from
// static variables of 0, as ours start. kTrapped where the library traps
// (SIGFPE: it divides the least int by -1, which ours wraps): such a
// string is left uncompared. Each call leaves the library holding nothing
// of the string: it keeps an analysis of every string it is given, for as
// long as the process runs, which a fuzzer's millions of strings would
// grow without end. fuzz_params_library.cpp; the program links tinfo.
Library LibraryExpand(const std::string& format, const int* p, std::string* result);

}  // namespace fuzz_params
