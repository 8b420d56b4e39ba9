// The terminal's description from the terminfo database. Only the low-level
// routines: the picture, the keys and the screen model stay pick6's own.
#include "description.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

// Last: it defines every capability's name (lines, tab, bell, ...) as a macro.
#include <term.h>

namespace {

DescLookup LoadEntry(const char* name) {
  int status = 0;
  // With a status to fill in, setupterm reports rather than printing.
  if (setupterm(name, STDOUT_FILENO, &status) == 0) return kDescFound;
  // 1 with a failure: the entry is there, but a hardcopy terminal.
  return status == 1 ? kDescUnusable : kDescMissing;
}

int FlagOf(const char* capability) { return tigetflag(capability); }

const char* StringOf(const char* capability) {
  const char* value = tigetstr(capability);
  // (char*)-1: not a string capability, which the callers never ask for.
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

const char* Expand(const char* format, int parameter) { return tiparm(format, parameter); }

void UnloadEntry() {
  if (cur_term) del_curterm(cur_term);
}

// The end of a padding mark whose "$<" is at text[-2]: digits with an
// optional '.', '*' and '/'. Null when it is no padding.
const char* PaddingEnd(const char* text) {
  bool digits = false;
  for (; *text; ++text) {
    if (*text >= '0' && *text <= '9')
      digits = true;
    else if (*text == '>')
      return digits ? text : nullptr;
    else if (*text != '.' && *text != '*' && *text != '/')
      return nullptr;
  }
  return nullptr;
}

// text without its padding: the delays are for hardware terminals of old,
// and output that nothing times would carry them as literal bytes. Empty
// when text is null or too long to keep.
DescString Sendable(const char* text) {
  DescString out{};
  if (!text) return out;
  int size = 0;
  for (; *text; ++text) {
    if (text[0] == '$' && text[1] == '<') {
      if (const char* end = PaddingEnd(text + 2)) {
        text = end;
        continue;
      }
    }
    if (size == kDescMaxString) return DescString{};
    out.bytes[size++] = *text;
  }
  out.size = static_cast<uint8_t>(size);
  return out;
}

bool SameString(const DescString& a, const DescString& b) {
  return a.size == b.size && std::memcmp(a.bytes, b.bytes, a.size) == 0;
}

DescString Slice(const DescString& text, int from, int to) {
  DescString out{};
  out.size = static_cast<uint8_t>(to - from);
  std::memcpy(out.bytes, text.bytes + from, out.size);
  return out;
}

// ech as the text before and after its count, so that the renderer writes
// any count without the library: found from one expansion and checked on
// three more. A form that is not the count in decimal leaves ech out.
void SplitEraseCells(const char* format, TerminalDescription* description) {
  if (!format) return;
  DescString probe = Sendable(descCalls.expand(format, 37));
  int at = -1;
  for (int i = 0; i + 1 < probe.size && at < 0; ++i)
    if (probe.bytes[i] == '3' && probe.bytes[i + 1] == '7') at = i;
  if (at < 0) return;
  DescString before = Slice(probe, 0, at), after = Slice(probe, at + 2, probe.size);
  for (int count : {1, 80, 255}) {
    char digits[4];
    int length = std::snprintf(digits, sizeof digits, "%d", count);
    DescString expanded = Sendable(descCalls.expand(format, count));
    if (expanded.size != before.size + length + after.size || std::memcmp(expanded.bytes, before.bytes, before.size) ||
        std::memcmp(expanded.bytes + before.size, digits, static_cast<size_t>(length)) ||
        !SameString(Slice(expanded, before.size + length, expanded.size), after))
      return;
  }
  description->eraseCellsBefore = before;
  description->eraseCellsAfter = after;
}

// A pair of strings that undo each other is kept only whole: a change made
// that could not be undone on the way out would outlive the program.
void KeepPair(const char* set, const char* unset, DescString* setString, DescString* unsetString) {
  DescString first = Sendable(descCalls.string(set)), second = Sendable(descCalls.string(unset));
  if (first.size == 0 || second.size == 0) return;
  *setString = first;
  *unsetString = second;
}

template <size_t N>
constexpr DescString Literal(const char (&text)[N]) {
  static_assert(N - 1 <= kDescMaxString);
  DescString out{};
  out.size = static_cast<uint8_t>(N - 1);
  for (size_t i = 0; i + 1 < N; ++i) out.bytes[i] = text[i];
  return out;
}

constexpr TerminalDescription BuiltIn() {
  TerminalDescription description{};
  description.placesCursor = true;
  description.autowrap = true;
  description.wrapDeferred = true;
  description.clear = Literal("\x1b[H\x1b[2J");
  description.eraseDown = Literal("\x1b[J");
  description.eraseLine = Literal("\x1b[K");
  description.wrapOff = Literal("\x1b[?7l");
  description.wrapOn = Literal("\x1b[?7h");
  return description;
}

constexpr TerminalDescription kBuiltIn = BuiltIn();

}  // namespace

DescCalls descCalls = {LoadEntry, FlagOf, StringOf, Expand, UnloadEntry};

const TerminalDescription& DescBuiltIn() { return kBuiltIn; }

TerminalDescription DescRead(const char* name) {
  if (!name || !*name) return kBuiltIn;
  DescLookup lookup = descCalls.load(name);
  if (lookup == kDescMissing) return kBuiltIn;
  TerminalDescription description{};
  description.known = true;
  if (lookup == kDescUnusable) return description;
  description.placesCursor = descCalls.string("cup") != nullptr;
  description.erasesInColour = descCalls.flag("bce") > 0;
  description.autowrap = descCalls.flag("am") > 0;
  description.wrapDeferred = descCalls.flag("xenl") > 0;
  description.clear = Sendable(descCalls.string("clear"));
  description.eraseDown = Sendable(descCalls.string("ed"));
  description.eraseLine = Sendable(descCalls.string("el"));
  SplitEraseCells(descCalls.string("ech"), &description);
  KeepPair("rmam", "smam", &description.wrapOff, &description.wrapOn);
  KeepPair("civis", "cnorm", &description.cursorHide, &description.cursorShow);
  descCalls.unload();
  return description;
}
