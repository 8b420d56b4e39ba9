// The terminal's description made from its entry's flags and strings.
#include "description.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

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
void SplitEraseCells(const DescEntry& entry, const char* format, TerminalDescription* description) {
  if (!format) return;
  DescString probe = Sendable(entry.expand(format, 37));
  int at = -1;
  for (int i = 0; i + 1 < probe.size && at < 0; ++i)
    if (probe.bytes[i] == '3' && probe.bytes[i + 1] == '7') at = i;
  if (at < 0) return;
  DescString before = Slice(probe, 0, at), after = Slice(probe, at + 2, probe.size);
  for (int count : {1, 80, 255}) {
    char digits[4];
    int length = std::snprintf(digits, sizeof digits, "%d", count);
    DescString expanded = Sendable(entry.expand(format, count));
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
void KeepPair(const DescEntry& entry, const char* set, const char* unset, DescString* setString,
              DescString* unsetString) {
  DescString first = Sendable(entry.string(set)), second = Sendable(entry.string(unset));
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

const TerminalDescription& DescBuiltIn() { return kBuiltIn; }

TerminalDescription DescUnusable() {
  TerminalDescription description{};
  description.known = true;
  return description;
}

TerminalDescription DescFromEntry(const DescEntry& entry) {
  TerminalDescription description{};
  description.known = true;
  description.placesCursor = entry.string("cup") != nullptr;
  description.erasesInColour = entry.flag("bce") > 0;
  description.autowrap = entry.flag("am") > 0;
  description.wrapDeferred = entry.flag("xenl") > 0;
  description.lines = entry.number("lines") > 0 ? entry.number("lines") : 0;
  description.columns = entry.number("cols") > 0 ? entry.number("cols") : 0;
  description.clear = Sendable(entry.string("clear"));
  description.eraseDown = Sendable(entry.string("ed"));
  description.eraseLine = Sendable(entry.string("el"));
  SplitEraseCells(entry, entry.string("ech"), &description);
  KeepPair(entry, "rmam", "smam", &description.wrapOff, &description.wrapOn);
  KeepPair(entry, "civis", "cnorm", &description.cursorHide, &description.cursorShow);
  return description;
}
