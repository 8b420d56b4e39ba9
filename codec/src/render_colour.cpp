// The renderer's colours: the parts of a change, joined where they are SGRs.
#include "render_colour.h"

#include <algorithm>

namespace {

// Collects the strings of one change: the plain SGRs go out as one SGR, any
// other string as it stands, in the order given.
struct Joiner {
  Frame* f;
  int count;
  const DescSlice* parts[6];
};

void Add(Joiner* j, const DescSlice& text) {
  if (text.size > 0) j->parts[j->count++] = &text;
}

// Sends what was collected: every string as it is, but where two or more
// hold plain SGRs, those joined into one at the place of the first, which
// is shorter than they are apart; the rest of each string (a character
// set's designation or shift) stays where it stands.
void Finish(Joiner* j) {
  const TerminalDescription& t = *j->f->terminal;
  int sgrs = 0;
  for (int i = 0; i < j->count; ++i) sgrs += j->parts[i]->sgrSize > 0 ? 1 : 0;
  bool joined = false;
  for (int i = 0; i < j->count; ++i) {
    const DescSlice& part = *j->parts[i];
    if (part.sgrSize == 0 || sgrs < 2) {
      RenderAppendString(j->f, part);
      continue;
    }
    std::string_view bytes = DescBytes(t, part);
    RenderAppendBytes(j->f, bytes.substr(0, part.sgrAt));
    if (!joined) {
      joined = true;
      RenderAppend(j->f, "\x1b[", 2);
      bool first = true;
      for (int k = i; k < j->count; ++k) {
        const DescSlice& other = *j->parts[k];
        if (other.sgrSize == 0) continue;
        std::string_view sgr = DescBytes(t, other).substr(other.sgrAt, other.sgrSize);
        if (!first) RenderAppend(j->f, ";", 1);
        first = false;
        // ESC [ m counts as the parameter 0.
        if (sgr.size() == 3)
          RenderAppend(j->f, "0", 1);
        else
          RenderAppend(j->f, sgr.data() + 2, sgr.size() - 3);
      }
      RenderAppend(j->f, "m", 1);
    }
    RenderAppendBytes(j->f, bytes.substr(part.sgrAt + part.sgrSize));
  }
}

bool Bold(const TerminalDescription& t, int attribute) {
  return t.colours == kDescEightColours && (attribute & 0x08) != 0;
}
bool Blink(int attribute) { return (attribute & 0x80) != 0; }

// The ANSI numbers of the attribute's colours, as setaf and setab take them.
int ForegroundColour(const TerminalDescription& t, int attribute) {
  int colour = RenderAnsiColor(attribute & 0x07);
  return t.colours == kDescSixteenColours ? colour + (attribute & 0x08) : colour;
}
int BackgroundColour(int attribute) { return RenderAnsiColor((attribute >> 4) & 0x07); }

}  // namespace

void RenderColourChange(Frame* f, int from, int to) {
  const TerminalDescription& t = *f->terminal;
  if (t.colours == kDescNoColours) return;
  // What from holds that to keeps: nothing where it is unknown, or the
  // default colours (after sgr0 and op), or where to drops bold or blink,
  // which only sgr0 turns off.
  bool resets = from == -1 || (from >= 0 && ((Bold(t, from) && !Bold(t, to)) || (Blink(from) && !Blink(to))));
  bool kept = from >= 0 && !resets;
  Joiner joiner{f, 0, {}};
  // The reset goes first, joined with the rest where they too are SGRs.
  if (resets) Add(&joiner, t.sent[kDescSgr0]);
  if (Bold(t, to) && !(kept && Bold(t, from))) Add(&joiner, t.sent[kDescBold]);
  if (Blink(to) && !(kept && Blink(from))) Add(&joiner, t.sent[kDescBlink]);
  int foreground = ForegroundColour(t, to), background = BackgroundColour(to);
  if (!kept || ForegroundColour(t, from) != foreground) Add(&joiner, t.foreground[foreground]);
  if (!kept || BackgroundColour(from) != background) Add(&joiner, t.background[background]);
  Finish(&joiner);
}

void RenderColourReset(Frame* f, bool always) {
  const TerminalDescription& t = *f->terminal;
  if (t.colours == kDescNoColours) {
    // Where no colours were set, sgr0 still gives back plain text.
    if (always) RenderAppendString(f, t.sent[kDescSgr0]);
    return;
  }
  Joiner joiner{f, 0, {}};
  Add(&joiner, t.sent[kDescSgr0]);
  if (!t.sgr0ResetsColours || t.sent[kDescSgr0].size == 0) Add(&joiner, t.sent[kDescOp]);
  Finish(&joiner);
}

size_t RenderLongestColourChange(const TerminalDescription& t) {
  size_t foreground = 0, background = 0;
  for (const DescSlice& s : t.foreground) foreground = std::max<size_t>(foreground, s.size);
  for (const DescSlice& s : t.background) background = std::max<size_t>(background, s.size);
  size_t change = t.sent[kDescSgr0].size + t.sent[kDescBold].size + t.sent[kDescBlink].size + foreground + background;
  return std::max<size_t>(change, t.sent[kDescSgr0].size + t.sent[kDescOp].size);
}

void RenderAppendAttribute(Frame* f, int attribute) {
  int shown = RenderShown(*f, attribute);
  if (f->front->attribute == shown) return;
  RenderColourChange(f, f->front->attribute, shown);
  f->front->attribute = shown;
}

void RenderColoursFor(Frame* f, DeviceCell cell) {
  if (!RenderColoursDraw(*f, f->front->attribute, cell)) RenderAppendAttribute(f, cell.attribute);
}

void RenderDefaultColours(Frame* f) {
  RenderColourReset(f, false);
  f->front->attribute = kRenderDefaultColours;
}

int RenderAnsiColor(int color) { return ((color & 1) << 2) | (color & 2) | ((color & 4) >> 2); }
