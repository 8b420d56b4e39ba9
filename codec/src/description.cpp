// The terminal's description made from its entry's flags, numbers and
// strings, and the forms the renderer sends prepared from them.
#include "description.h"

#include <algorithm>
#include <cstring>

#include "params.h"

namespace {

constexpr const char* kNames[kDescCapabilities] = {
    "cup",   "hpa",  "vpa", "cuf",   "cub",  "cuu",  "cud",   "ech",   "ich",  "setaf", "setab",
    "cr",    "home", "ri",  "ind",   "cuf1", "cub1", "cuu1",  "cud1",  "sgr0", "op",    "bold",
    "blink", "el",   "ed",  "clear", "rmam", "smam", "civis", "cnorm", "smir", "rmir",  "ich1"};

// An expansion no longer than an entry can be: the database keeps a whole
// entry in 32 KiB.
constexpr int kMaxExpansion = 1 << 15;

// The text-mode colours as RGB values, for terminals told colours that way:
// the palette of the PC's text modes, by text-mode number.
constexpr uint32_t kPaletteRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

uint32_t lastId = 0;

// Adds bytes to the description's text and says where they lie; a NUL
// follows them, so that a format can be read as a C string.
DescString Store(TerminalDescription* d, std::string_view bytes) {
  DescString stored{static_cast<uint32_t>(d->text.size()), static_cast<uint32_t>(bytes.size()), false};
  d->text.append(bytes);
  d->text.push_back('\0');
  return stored;
}

// Whether bytes are ESC [ digits and semicolons m.
bool IsPlainSgr(std::string_view bytes) {
  if (bytes.size() < 3 || bytes.substr(0, 2) != "\x1b[" || bytes.back() != 'm') return false;
  return bytes.substr(2, bytes.size() - 3).find_first_not_of("0123456789;") == std::string_view::npos;
}

// Whether sgr0 leaves the default colours: an SGR in it holds the reset,
// parameter 0 (or none), with no colour set after it.
bool ResetsColours(std::string_view sgr0) {
  bool resets = false;
  for (size_t at = sgr0.find("\x1b["); at != std::string_view::npos; at = sgr0.find("\x1b[", at + 1)) {
    size_t end = sgr0.find_first_not_of("0123456789;", at + 2);
    if (end == std::string_view::npos || sgr0[end] != 'm') continue;
    std::string_view list = sgr0.substr(at + 2, end - at - 2);
    for (size_t start = 0;;) {
      size_t semicolon = list.find(';', start);
      std::string_view param = list.substr(start, semicolon == std::string_view::npos ? list.npos : semicolon - start);
      int value = 0;
      for (char c : param) value = std::min(value * 10 + (c - '0'), 1000);
      if (value == 0) resets = true;
      if ((value >= 30 && value <= 49) || (value >= 90 && value <= 107)) resets = false;
      if (semicolon == std::string_view::npos) break;
      start = semicolon + 1;
    }
  }
  return resets;
}

// The expansion of a colour string: ECMA-48's direct colour (38;2 or 38:2
// for a foreground, 48 for a background), not a palette colour.
bool IsRgbForm(std::string_view bytes, bool foreground) {
  const char* forms[2][2] = {{"48;2", "48:2"}, {"38;2", "38:2"}};
  return bytes.find(forms[foreground][0]) != bytes.npos || bytes.find(forms[foreground][1]) != bytes.npos;
}

bool Same(const TerminalDescription& d, DescCapability a, DescCapability b) {
  return DescBytes(d, d.sent[a]) == DescBytes(d, d.sent[b]);
}

// A pair of strings that undo each other is kept only whole, and only where
// they differ: a change made that could not be undone on the way out would
// outlive the program.
void KeepPair(TerminalDescription* d, DescCapability set, DescCapability unset) {
  if (d->sent[set].size == 0 || d->sent[unset].size == 0 || Same(*d, set, unset))
    d->sent[set] = d->sent[unset] = DescString{};
}

// Strings the terminal can't tell apart can't do different things: an ed
// that is the entry's clear or el erases as that one does, an el that is
// its clear the whole screen, so neither is used as itself.
void DropAmbiguous(TerminalDescription* d) {
  if (Same(*d, kDescEd, kDescClear) || Same(*d, kDescEd, kDescEl)) d->sent[kDescEd] = DescString{};
  if (Same(*d, kDescEl, kDescClear)) d->sent[kDescEl] = DescString{};
  // A cuf1 that prints (a space, as some entries give) writes over the cell
  // it passes: no move over one that shows something.
  std::string_view right = DescBytes(*d, d->sent[kDescCuf1]);
  if (right.size() == 1 && right[0] >= 0x20 && right[0] < 0x7f) d->sent[kDescCuf1] = DescString{};
}

// Whether the colours' strings tell each of count colours apart.
bool Distinct(const TerminalDescription& d, const DescString* colours, int count) {
  for (int a = 0; a < count; ++a)
    for (int b = a + 1; b < count; ++b)
      if (DescBytes(d, colours[a]) == DescBytes(d, colours[b])) return false;
  return true;
}

// A string that takes no parameters, as it is sent: its padding left out.
// Where it has none, it is the format's own bytes.
DescString Unpadded(TerminalDescription* d, int capability) {
  DescString format = d->formats[capability];
  if (format.size == 0) return DescString{};
  std::string bytes;
  const char* text = DescFormatText(*d, capability);
  for (const char* c = text; *c;) {
    const char* padding = DescPaddingEnd(c);
    if (padding) {
      c = padding;
    } else {
      bytes.push_back(*c++);
    }
  }
  DescString sent = bytes.size() == format.size ? format : Store(d, bytes);
  sent.sgr = IsPlainSgr(bytes);
  return sent;
}

// The expansion of a colour string for value into scratch; empty where it fails.
std::string_view ExpandColour(const TerminalDescription& d, int capability, int value, std::string* scratch) {
  int size =
      DescExpand(DescFormatText(d, capability), &value, 1, nullptr, scratch->data(), static_cast<int>(scratch->size()));
  return size > 0 ? std::string_view(scratch->data(), static_cast<size_t>(size)) : std::string_view();
}

// The string that gives text-mode colour (by its ANSI number) as a
// foreground or background; size 0 where it fails. With direct colour, a
// number the entry keeps as a palette colour goes as it is, any other as
// the colour's RGB value.
DescString Colour(TerminalDescription* d, int ansi, bool foreground, std::string* scratch) {
  int capability = foreground ? kDescSetaf : kDescSetab;
  std::string_view bytes = ExpandColour(*d, capability, ansi, scratch);
  if (d->directColour && IsRgbForm(bytes, foreground)) {
    int textMode = (ansi & 8) | ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2);
    bytes = ExpandColour(*d, capability, static_cast<int>(kPaletteRgb[textMode]), scratch);
  }
  if (bytes.empty()) return DescString{};
  DescString colour = Store(d, bytes);
  colour.sgr = IsPlainSgr(bytes);
  return colour;
}

// The colours, all or none: setaf for the ANSI colours used (sixteen from
// 16 colours up, else eight, bright as bold), setab for eight.
void PrepareColours(TerminalDescription* d, std::string* scratch) {
  d->colours = d->colors >= 16 ? kDescSixteenColours : d->colors >= 8 ? kDescEightColours : kDescNoColours;
  int foregrounds = d->colours == kDescSixteenColours ? 16 : 8;
  for (int colour = 0; colour < foregrounds && d->colours != kDescNoColours; ++colour) {
    d->foreground[colour] = Colour(d, colour, true, scratch);
    bool ok = d->foreground[colour].size > 0;
    if (colour < 8) {
      d->background[colour] = Colour(d, colour, false, scratch);
      ok = ok && d->background[colour].size > 0;
    }
    if (!ok) d->colours = kDescNoColours;
  }
  if (d->colours != kDescNoColours && (!Distinct(*d, d->foreground, foregrounds) || !Distinct(*d, d->background, 8)))
    d->colours = kDescNoColours;
  if (d->colours == kDescNoColours) {
    DescDropColours(d);
    return;
  }
  // Bold and blink go off only by sgr0, so without it they are never used.
  bool resets = d->sent[kDescSgr0].size > 0;
  bool bright = d->colours == kDescSixteenColours || (resets && d->sent[kDescBold].size > 0);
  bool blink = resets && d->sent[kDescBlink].size > 0;
  d->shownBits = static_cast<uint8_t>(0x77 | (bright ? 0x08 : 0) | (blink ? 0x80 : 0));
}

bool IsLineFeed(const TerminalDescription& d, const DescString& s) { return DescBytes(d, s) == "\n"; }

// Whether setaf makes ECMA-48's direct colour for white as an RGB value.
bool SetafTakesRgb(TerminalDescription* d, std::string* scratch) {
  return IsRgbForm(ExpandColour(*d, kDescSetaf, 0xFFFFFF, scratch), true);
}

void Prepare(TerminalDescription* d, bool rgbFlag) {
  for (int cap = kDescFirstFixed; cap < kDescCapabilities; ++cap) d->sent[cap] = Unpadded(d, cap);
  // Without am there is no autowrap to turn off, nor to turn back on.
  if (!d->autowrap) d->sent[kDescRmam] = d->sent[kDescSmam] = DescString{};
  KeepPair(d, kDescRmam, kDescSmam);
  KeepPair(d, kDescCivis, kDescCnorm);
  KeepPair(d, kDescSmir, kDescRmir);
  DropAmbiguous(d);
  // Room for any expansion, for the few made here.
  std::string scratch(kMaxExpansion + 1, '\0');
  const int origin[2] = {0, 0};
  int homeSize = d->formats[kDescCup].size > 0 ? DescExpand(DescFormatText(*d, kDescCup), origin, 2, nullptr,
                                                            scratch.data(), static_cast<int>(scratch.size()))
                                               : -1;
  d->placesCursor = homeSize > 0;
  d->moveLimit = std::max(kDescMaxMove, 2 * homeSize);
  d->lineFeedDown = IsLineFeed(*d, d->sent[kDescCud1]) || IsLineFeed(*d, d->sent[kDescInd]);
  d->sgr0ResetsColours = ResetsColours(DescBytes(*d, d->sent[kDescSgr0]));
  d->directColour =
      d->formats[kDescSetaf].size > 0 && (rgbFlag || (d->colors >= (1 << 24) && SetafTakesRgb(d, &scratch)));
  PrepareColours(d, &scratch);
  d->longest = 0;
  for (const DescString& s : d->sent) d->longest = std::max<size_t>(d->longest, s.size);
  for (const DescString& s : d->foreground) d->longest = std::max<size_t>(d->longest, s.size);
  for (const DescString& s : d->background) d->longest = std::max<size_t>(d->longest, s.size);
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

// Made on first use by a flag, not by a guarded static: the guard's
// runtime, and the unwinder it brings along, would cost every start-up.
// Only the main thread draws.
TerminalDescription builtIn;
bool builtInMade = false;

}  // namespace

const char* DescCapabilityName(DescCapability capability) { return kNames[capability]; }

const TerminalDescription& DescBuiltIn() {
  if (!builtInMade) {
    builtIn = DescFromEntry(DescEntry{BuiltInFlag, BuiltInNumber, BuiltInText});
    builtIn.known = false;
    builtInMade = true;
  }
  return builtIn;
}

TerminalDescription DescUnusable() {
  TerminalDescription description{};
  description.known = true;
  description.id = ++lastId;
  return description;
}

TerminalDescription DescFromEntry(const DescEntry& entry) {
  TerminalDescription d{};
  d.known = true;
  d.id = ++lastId;
  d.erasesInColour = entry.flag("bce") > 0;
  d.autowrap = entry.flag("am") > 0;
  d.wrapDeferred = entry.flag("xenl") > 0;
  d.colors = entry.number("colors") > 0 ? entry.number("colors") : 0;
  d.lines = entry.number("lines") > 0 ? entry.number("lines") : 0;
  d.columns = entry.number("cols") > 0 ? entry.number("cols") : 0;
  for (int cap = 0; cap < kDescCapabilities; ++cap) {
    const char* text = entry.string(kNames[cap]);
    if (text && *text) d.formats[cap] = Store(&d, text);
  }
  Prepare(&d, entry.flag("RGB") > 0 || entry.number("RGB") > 0);
  return d;
}

void DescDropColours(TerminalDescription* terminal) {
  terminal->colours = kDescNoColours;
  for (DescString& s : terminal->foreground) s = DescString{};
  for (DescString& s : terminal->background) s = DescString{};
  terminal->shownBits = 0;
}
