// The terminal's description made from its entry's flags, numbers and
// strings, and the forms the renderer sends prepared from them.
#include "description.h"

#include <cstring>

#include "params.h"
#include "sendable.h"

namespace {

constexpr const char* kNames[kDescCapabilities] = {
    "cup",   "hpa",  "vpa", "cuf",   "cub",  "cuu",  "cud",   "ech",   "ich",  "setaf", "setab",
    "cr",    "home", "ri",  "ind",   "cuf1", "cub1", "cuu1",  "cud1",  "sgr0", "op",    "bold",
    "blink", "el",   "ed",  "clear", "rmam", "smam", "civis", "cnorm", "smir", "rmir",  "ich1"};

DescFormat Format(const char* text) {
  DescFormat format{};
  if (!text) return format;
  size_t size = std::strlen(text);
  if (size >= static_cast<size_t>(kDescMaxFormat)) return format;
  format.size = static_cast<uint8_t>(size);
  std::memcpy(format.text, text, size + 1);
  return format;
}

// Whether bytes are ESC [ digits and semicolons m.
bool IsPlainSgr(const char* bytes, int size) {
  if (size < 3 || bytes[0] != '\x1b' || bytes[1] != '[' || bytes[size - 1] != 'm') return false;
  for (int i = 2; i < size - 1; ++i)
    if ((bytes[i] < '0' || bytes[i] > '9') && bytes[i] != ';') return false;
  return true;
}

// A pair of strings that undo each other is kept only whole: a change made
// that could not be undone on the way out would outlive the program.
void KeepPair(TerminalDescription* d, DescCapability set, DescCapability unset) {
  if (d->sent[set].size == 0 || d->sent[unset].size == 0) d->sent[set] = d->sent[unset] = DescString{};
}

// The colours, all or none: setaf for the ANSI colours used (sixteen from
// 16 colours up, else eight, bright as bold), setab for eight.
void PrepareColours(TerminalDescription* d) {
  d->colours = d->colors >= 16 ? kDescSixteenColours : d->colors >= 8 ? kDescEightColours : kDescNoColours;
  int foregrounds = d->colours == kDescSixteenColours ? 16 : 8;
  for (int colour = 0; colour < foregrounds && d->colours != kDescNoColours; ++colour) {
    bool ok = DescSendable(d->formats[kDescSetaf], &colour, 1, &d->foreground[colour]);
    if (colour < 8) ok = DescSendable(d->formats[kDescSetab], &colour, 1, &d->background[colour]) && ok;
    if (!ok) d->colours = kDescNoColours;
  }
  if (d->colours == kDescNoColours) {
    for (DescString& s : d->foreground) s = DescString{};
    for (DescString& s : d->background) s = DescString{};
    d->shownBits = 0;
    return;
  }
  // Bold and blink go off only by sgr0, so without it they are never used.
  bool resets = d->sent[kDescSgr0].size > 0;
  bool bright = d->colours == kDescSixteenColours || (resets && d->sent[kDescBold].size > 0);
  bool blink = resets && d->sent[kDescBlink].size > 0;
  d->shownBits = static_cast<uint8_t>(0x77 | (bright ? 0x08 : 0) | (blink ? 0x80 : 0));
}

bool IsLineFeed(const DescString& s) { return s.size == 1 && s.bytes[0] == '\n'; }

void Prepare(TerminalDescription* d) {
  for (int cap = kDescFirstFixed; cap < kDescCapabilities; ++cap)
    DescSendable(d->formats[cap], nullptr, 0, &d->sent[cap]);
  KeepPair(d, kDescRmam, kDescSmam);
  KeepPair(d, kDescCivis, kDescCnorm);
  KeepPair(d, kDescSmir, kDescRmir);
  DescString home{};
  const int origin[2] = {0, 0};
  d->placesCursor = DescSendable(d->formats[kDescCup], origin, 2, &home);
  d->lineFeedDown = IsLineFeed(d->sent[kDescCud1]) || IsLineFeed(d->sent[kDescInd]);
  PrepareColours(d);
}

// The built-in dialect's entry: xterm's own strings.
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
    {"rmam", "\x1b[?7l"},
    {"smam", "\x1b[?7h"},
};

int BuiltInFlag(const char* name) { return std::strcmp(name, "am") == 0 || std::strcmp(name, "xenl") == 0 ? 1 : 0; }

int BuiltInNumber(const char* name) { return std::strcmp(name, "colors") == 0 ? 16 : -1; }

const char* BuiltInText(const char* name) {
  for (const BuiltInString& s : kBuiltInStrings)
    if (std::strcmp(s.name, name) == 0) return s.text;
  return nullptr;
}

}  // namespace

bool DescSendable(const DescFormat& format, const int* params, int count, DescString* out) {
  *out = DescString{};
  if (format.size == 0) return false;
  char bytes[kDescMaxString + 1];
  int size = DescExpand(format.text, params, count, nullptr, bytes, sizeof bytes);
  if (size <= 0) return false;
  out->size = static_cast<uint8_t>(size);
  out->sgr = IsPlainSgr(bytes, size);
  std::memcpy(out->bytes, bytes, static_cast<size_t>(size));
  return true;
}

const char* DescCapabilityName(DescCapability capability) { return kNames[capability]; }

const TerminalDescription& DescBuiltIn() {
  // Built on first use by a flag, not by a guarded static: the guard's
  // runtime, and the unwinder it brings along, would cost every start-up.
  // Only the main thread draws.
  static TerminalDescription builtIn;
  static bool built = false;
  if (!built) {
    builtIn = DescFromEntry(DescEntry{BuiltInFlag, BuiltInNumber, BuiltInText});
    builtIn.known = false;
    built = true;
  }
  return builtIn;
}

TerminalDescription DescUnusable() {
  TerminalDescription description{};
  description.known = true;
  return description;
}

TerminalDescription DescFromEntry(const DescEntry& entry) {
  TerminalDescription d{};
  d.known = true;
  d.erasesInColour = entry.flag("bce") > 0;
  d.autowrap = entry.flag("am") > 0;
  d.wrapDeferred = entry.flag("xenl") > 0;
  d.colors = entry.number("colors") > 0 ? entry.number("colors") : 0;
  d.lines = entry.number("lines") > 0 ? entry.number("lines") : 0;
  d.columns = entry.number("cols") > 0 ? entry.number("cols") : 0;
  for (int cap = 0; cap < kDescCapabilities; ++cap) d.formats[cap] = Format(entry.string(kNames[cap]));
  Prepare(&d);
  return d;
}
