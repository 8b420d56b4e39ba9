// The description's colours: setaf and setab expanded once for each
// text-mode colour, as palette numbers or as the PC palette's RGB values.
#include <cstdio>
#include <cstring>

#include "description_prepare.h"
#include "params.h"

namespace {

// The text-mode colours as RGB values, for terminals told colours that way:
// the palette of the PC's text modes, by text-mode number.
constexpr uint32_t kPaletteRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// How the colours are sent.
enum ColourForm {
  kPaletteNumbers,  // setaf and setab with the ANSI numbers
  kEntryRgb,        // setaf and setab with RGB values, in the entry's own form
  kEcmaRgb,         // ECMA-48's 38;2 and 48;2, which the entry's strings lack
};

// The expansion of a colour string for value into scratch; empty where it fails.
std::string_view ExpandColour(const TerminalDescription& d, int capability, int value, std::string* scratch) {
  int size = DescExpandInto(DescFormatText(d, capability), &value, 1, scratch);
  return size > 0 ? std::string_view(scratch->data(), static_cast<size_t>(size)) : std::string_view();
}

// The expansion of a colour string: ECMA-48's direct colour (38;2 or 38:2
// for a foreground, 48 for a background), not a palette colour.
bool IsRgbForm(std::string_view bytes, bool foreground) {
  const char* forms[2][2] = {{"48;2", "48:2"}, {"38;2", "38:2"}};
  return bytes.find(forms[foreground][0]) != bytes.npos || bytes.find(forms[foreground][1]) != bytes.npos;
}

// Whether setaf and setab give the first eight colours as xterm does:
// ESC [ 3n m and ESC [ 4n m, the SGRs that ECMA-48's direct colour extends.
bool TakesXtermForm(const TerminalDescription& d, std::string* scratch) {
  for (int colour = 0; colour < 8; ++colour) {
    const char foreground[] = {'\x1b', '[', '3', static_cast<char>('0' + colour), 'm'};
    const char background[] = {'\x1b', '[', '4', static_cast<char>('0' + colour), 'm'};
    if (ExpandColour(d, kDescSetaf, colour, scratch) != std::string_view(foreground, 5) ||
        ExpandColour(d, kDescSetab, colour, scratch) != std::string_view(background, 5))
      return false;
  }
  return true;
}

ColourForm FormOf(const TerminalDescription& d, const DescEntry& entry, std::string* scratch) {
  if (d.formats[kDescSetaf].size == 0 || d.formats[kDescSetab].size == 0) return kPaletteNumbers;
  bool rgbFlag = entry.flag("RGB") > 0 || entry.number("RGB") > 0;
  if (rgbFlag || (d.colors >= (1 << 24) && IsRgbForm(ExpandColour(d, kDescSetaf, 0xFFFFFF, scratch), true)))
    return kEntryRgb;
  const char* colourTerm = entry.colourTerm ? entry.colourTerm : "";
  bool saysRgb = std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0;
  if (entry.flag("Tc") > 0 || (saysRgb && TakesXtermForm(d, scratch))) return kEcmaRgb;
  return kPaletteNumbers;
}

// rgb in the form the entry's string gives white (0xFFFFFF), its three
// components, "255" each there, replaced: for a value that the string
// itself would send as a palette number. Empty where white's expansion is
// not of that form.
std::string_view InWhitesForm(const TerminalDescription& d, int capability, uint32_t rgb, std::string* scratch) {
  std::string white(ExpandColour(d, capability, 0xFFFFFF, scratch));
  size_t at[3], found = 0;
  for (size_t from = white.find("255"); from != std::string::npos; from = white.find("255", from + 3)) {
    if (found == 3) return {};
    at[found++] = from;
  }
  if (found != 3) return {};
  std::string made;
  size_t copied = 0;
  for (int i = 0; i < 3; ++i) {
    made.append(white, copied, at[i] - copied);
    made += std::to_string(rgb >> (16 - 8 * i) & 0xFF);
    copied = at[i] + 3;
  }
  made.append(white, copied);
  std::memcpy(scratch->data(), made.data(), made.size());
  return std::string_view(scratch->data(), made.size());
}

// The string that gives text-mode colour (by its ANSI number) as a
// foreground or background in form; size 0 where it fails.
DescSlice Colour(TerminalDescription* d, int ansi, bool foreground, ColourForm form, std::string* scratch) {
  int capability = foreground ? kDescSetaf : kDescSetab;
  int textMode = (ansi & 8) | ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2);
  uint32_t rgb = kPaletteRgb[textMode];
  std::string_view bytes;
  char ecma[32];
  if (form == kEcmaRgb) {
    int size = std::snprintf(ecma, sizeof ecma, "\x1b[%d;2;%u;%u;%um", foreground ? 38 : 48, rgb >> 16, rgb >> 8 & 0xFF,
                             rgb & 0xFF);
    bytes = std::string_view(ecma, static_cast<size_t>(size));
  } else if (form == kEntryRgb) {
    bytes = ExpandColour(*d, capability, static_cast<int>(rgb), scratch);
    if (!IsRgbForm(bytes, foreground)) {
      std::string_view made = InWhitesForm(*d, capability, rgb, scratch);
      if (!made.empty()) bytes = made;
    }
  } else {
    bytes = ExpandColour(*d, capability, ansi, scratch);
  }
  return bytes.empty() ? DescSlice{} : DescStore(d, bytes);
}

// Whether the colours' strings tell each of count colours apart.
bool Distinct(const TerminalDescription& d, const DescSlice* colours, int count) {
  for (int a = 0; a < count; ++a)
    for (int b = a + 1; b < count; ++b)
      if (DescBytes(d, colours[a]) == DescBytes(d, colours[b])) return false;
  return true;
}

}  // namespace

void DescPrepareColours(TerminalDescription* d, const DescEntry& entry, std::string* scratch) {
  ColourForm form = FormOf(*d, entry, scratch);
  d->directColour = form != kPaletteNumbers;
  d->colours = d->directColour || d->colors >= 16 ? kDescSixteenColours
               : d->colors >= 8                   ? kDescEightColours
                                                  : kDescNoColours;
  int foregrounds = d->colours == kDescSixteenColours ? 16 : 8;
  for (int colour = 0; colour < foregrounds && d->colours != kDescNoColours; ++colour) {
    d->foreground[colour] = Colour(d, colour, true, form, scratch);
    bool ok = d->foreground[colour].size > 0;
    if (colour < 8) {
      d->background[colour] = Colour(d, colour, false, form, scratch);
      ok = ok && d->background[colour].size > 0;
    }
    if (!ok) d->colours = kDescNoColours;
  }
  if (d->colours != kDescNoColours && (!Distinct(*d, d->foreground, foregrounds) || !Distinct(*d, d->background, 8)))
    d->colours = kDescNoColours;
  if (d->colours == kDescNoColours) {
    d->directColour = false;
    DescDropColours(d);
    return;
  }
  // Bold and blink go off only by sgr0, so without it they are never used.
  bool resets = d->sent[kDescSgr0].size > 0;
  bool bright = d->colours == kDescSixteenColours || (resets && d->sent[kDescBold].size > 0);
  bool blink = resets && d->sent[kDescBlink].size > 0;
  d->shownBits = static_cast<uint8_t>(0x77 | (bright ? 0x08 : 0) | (blink ? 0x80 : 0));
}
