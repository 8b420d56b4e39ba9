// The terminal's description made from its entry's flags, numbers and
// strings, and the forms the renderer sends prepared from them.
#include "description.h"

#include <algorithm>
#include <cstring>

#include "description_prepare.h"
#include "params.h"

namespace {

constexpr const char* kNames[kDescCapabilities] = {
    "cup",   "hpa",  "vpa", "cuf",   "cub",  "cuu",  "cud",   "ech",   "ich",  "setaf", "setab",
    "cr",    "home", "ri",  "ind",   "cuf1", "cub1", "cuu1",  "cud1",  "sgr0", "op",    "bold",
    "blink", "el",   "ed",  "clear", "rmam", "smam", "civis", "cnorm", "smir", "rmir",  "ich1"};

// An expansion no longer than an entry can be: the database keeps a whole
// entry in 32 KiB.
constexpr int kMaxExpansion = 1 << 15;

uint32_t lastId = 0;

// The length of the plain SGR (ESC [ digits and semicolons m) at the start
// of bytes; 0 where none starts there.
size_t PlainSgrAt(std::string_view bytes) {
  if (bytes.size() < 3 || bytes.substr(0, 2) != "\x1b[") return 0;
  size_t end = bytes.find_first_not_of("0123456789;", 2);
  return end != std::string_view::npos && bytes[end] == 'm' ? end + 1 : 0;
}

// The length of what designates or shifts a character set at the start of
// bytes (ESC ( B and the like, SI, SO); 0 where nothing does.
size_t CharsetAt(std::string_view bytes) {
  if (!bytes.empty() && (bytes[0] == '\x0e' || bytes[0] == '\x0f')) return 1;
  bool designates = bytes.size() >= 3 && bytes[0] == '\x1b' && bytes[1] != '\0' &&
                    std::strchr("()*+", bytes[1]) != nullptr && bytes[2] >= 0x30 && bytes[2] <= 0x7e;
  return designates ? 3 : 0;
}

// Marks the one plain SGR that bytes hold among character-set strings.
void MarkSgr(std::string_view bytes, DescSlice* slice) {
  size_t sgrAt = 0, sgrSize = 0;
  for (size_t at = 0; at < bytes.size();) {
    size_t sgr = PlainSgrAt(bytes.substr(at));
    size_t charset = sgr > 0 ? 0 : CharsetAt(bytes.substr(at));
    if ((sgr > 0 && sgrSize > 0) || (sgr == 0 && charset == 0)) return;  // a second SGR, or something else
    if (sgr > 0) {
      sgrAt = at;
      sgrSize = sgr;
    }
    at += sgr + charset;
  }
  if (sgrSize == 0 || bytes.size() > UINT16_MAX) return;
  slice->sgrAt = static_cast<uint16_t>(sgrAt);
  slice->sgrSize = static_cast<uint16_t>(sgrSize);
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

bool Same(const TerminalDescription& d, DescCapability a, DescCapability b) {
  return DescBytes(d, d.sent[a]) == DescBytes(d, d.sent[b]);
}

// A pair of strings that undo each other is kept only whole, and only where
// they differ: a change made that could not be undone on the way out would
// outlive the program.
void KeepPair(TerminalDescription* d, DescCapability set, DescCapability unset) {
  if (d->sent[set].size == 0 || d->sent[unset].size == 0 || Same(*d, set, unset))
    d->sent[set] = d->sent[unset] = DescSlice{};
}

// Strings the terminal can't tell apart can't do different things: an ed
// that is the entry's clear or el erases as that one does, an el that is
// its clear the whole screen, so neither is used as itself.
void DropAmbiguous(TerminalDescription* d) {
  if (Same(*d, kDescEd, kDescClear) || Same(*d, kDescEd, kDescEl)) d->sent[kDescEd] = DescSlice{};
  if (Same(*d, kDescEl, kDescClear)) d->sent[kDescEl] = DescSlice{};
  // A cuf1 that prints (a space, as some entries give) writes over the cell
  // it passes: no move over one that shows something.
  std::string_view right = DescBytes(*d, d->sent[kDescCuf1]);
  if (right.size() == 1 && right[0] >= 0x20 && right[0] < 0x7f) d->sent[kDescCuf1] = DescSlice{};
}

// A string that takes no parameters, as it is sent: its padding left out.
// Where it has none, it is the format's own bytes.
DescSlice Unpadded(TerminalDescription* d, int capability) {
  DescSlice format = d->formats[capability];
  if (format.size == 0) return DescSlice{};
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
  return bytes.size() == format.size ? format : DescStore(d, bytes);
}

bool IsLineFeed(const TerminalDescription& d, const DescSlice& s) { return DescBytes(d, s) == "\n"; }

void Prepare(TerminalDescription* d, const DescEntry& entry) {
  for (int cap = kDescFirstFixed; cap < kDescCapabilities; ++cap) d->sent[cap] = Unpadded(d, cap);
  // Autowrap is turned off only where writing the last column wraps at
  // once: with xenl the cursor waits there, and the bottom-right cell is
  // written without a scroll. Without am there is none to turn off.
  if (!d->autowrap || d->wrapDeferred) d->sent[kDescRmam] = d->sent[kDescSmam] = DescSlice{};
  KeepPair(d, kDescRmam, kDescSmam);
  KeepPair(d, kDescCivis, kDescCnorm);
  KeepPair(d, kDescSmir, kDescRmir);
  DropAmbiguous(d);
  // Room for the few expansions made here.
  std::string scratch;
  const int origin[2] = {0, 0};
  int homeSize = d->formats[kDescCup].size > 0 ? DescExpandInto(DescFormatText(*d, kDescCup), origin, 2, &scratch) : -1;
  d->placesCursor = homeSize > 0;
  d->moveLimit = std::max(kDescMaxMove, 2 * homeSize);
  d->lineFeedDown = IsLineFeed(*d, d->sent[kDescCud1]) || IsLineFeed(*d, d->sent[kDescInd]);
  d->sgr0ResetsColours = ResetsColours(DescBytes(*d, d->sent[kDescSgr0]));
  DescPrepareColours(d, entry, &scratch);
  d->longest = 0;
  for (const DescSlice& s : d->sent) d->longest = std::max<size_t>(d->longest, s.size);
  for (const DescSlice& s : d->foreground) d->longest = std::max<size_t>(d->longest, s.size);
  for (const DescSlice& s : d->background) d->longest = std::max<size_t>(d->longest, s.size);
}

}  // namespace

int DescExpandInto(const char* format, const int* params, int count, std::string* scratch) {
  constexpr size_t kSmallRoom = 256;
  if (scratch->size() < kSmallRoom) scratch->resize(kSmallRoom);
  int size = DescExpand(format, params, count, nullptr, scratch->data(), static_cast<int>(scratch->size()));
  if (size >= 0 || scratch->size() > kMaxExpansion) return size;
  // Failed, perhaps for the room alone: once more with all of it.
  scratch->resize(kMaxExpansion + 1);
  return DescExpand(format, params, count, nullptr, scratch->data(), static_cast<int>(scratch->size()));
}

DescSlice DescStore(TerminalDescription* d, std::string_view bytes) {
  DescSlice stored{static_cast<uint32_t>(d->text.size()), static_cast<uint32_t>(bytes.size()), 0, 0};
  MarkSgr(bytes, &stored);
  d->text.append(bytes);
  d->text.push_back('\0');
  return stored;
}

const char* DescCapabilityName(DescCapability capability) { return kNames[capability]; }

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
  // xterm's meta mode: the entries of xterm and of the terminals that take
  // its private modes (mlterm, alacritty, ...). Where Alt sets the eighth
  // bit by default, as in xterm and mlterm, the run asks for Escape.
  const char* meta = entry.string("smm");
  d.metaSendsEscape = meta && std::strcmp(meta, "\x1b[?1034h") == 0;
  // The text made once, with room for the strings without padding that
  // Prepare adds, rather than grown string by string.
  const char* texts[kDescCapabilities];
  size_t size = 0;
  for (int cap = 0; cap < kDescCapabilities; ++cap) {
    texts[cap] = entry.string(kNames[cap]);
    if (texts[cap]) size += std::strlen(texts[cap]) + 1;
  }
  d.text.reserve(2 * size);
  for (int cap = 0; cap < kDescCapabilities; ++cap)
    if (texts[cap] && *texts[cap]) d.formats[cap] = DescStore(&d, texts[cap]);
  Prepare(&d, entry);
  return d;
}

void DescDropColours(TerminalDescription* terminal) {
  terminal->colours = kDescNoColours;
  terminal->directColour = false;
  for (DescSlice& s : terminal->foreground) s = DescSlice{};
  for (DescSlice& s : terminal->background) s = DescSlice{};
  terminal->shownBits = 0;
}
