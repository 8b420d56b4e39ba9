// The renderer's colours: the parts of a change, joined where they are SGRs.
#include "render_colour.h"

#include <cassert>
#include <cstring>

#include "render.h"

namespace {

// Collects the plain SGR strings of one change to send as one SGR; any
// other string goes straight out.
struct Joiner {
  Piece* out;
  int count;
  const DescString* only;  // the one string, while there is one
  int size;
  char params[6 * kDescMaxString];
};

void Add(Joiner* j, const DescString& text) {
  if (text.size == 0) return;
  if (!text.sgr) {
    RenderPieceString(j->out, text);
    return;
  }
  ++j->count;
  j->only = &text;
  if (j->size > 0) j->params[j->size++] = ';';
  // ESC [ m counts as the parameter 0.
  if (text.size == 3) {
    j->params[j->size++] = '0';
    return;
  }
  int length = text.size - 3;
  std::memcpy(j->params + j->size, text.bytes + 2, static_cast<size_t>(length));
  j->size += length;
}

// Sends what was collected: one string as it is, several as one SGR.
void Finish(Joiner* j) {
  if (j->count == 1) {
    RenderPieceString(j->out, *j->only);
  } else if (j->count > 1) {
    // Several plain SGRs joined are shorter than they are apart.
    Piece* out = j->out;
    assert(out->size + j->size + 3 <= static_cast<int>(sizeof out->bytes));
    if (out->size + j->size + 3 > static_cast<int>(sizeof out->bytes)) return;
    std::memcpy(out->bytes + out->size, "\x1b[", 2);
    std::memcpy(out->bytes + out->size + 2, j->params, static_cast<size_t>(j->size));
    out->bytes[out->size + 2 + j->size] = 'm';
    out->size += j->size + 3;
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

void RenderPieceString(Piece* piece, const DescString& text) {
  assert(piece->size + text.size <= static_cast<int>(sizeof piece->bytes));
  if (piece->size + text.size > static_cast<int>(sizeof piece->bytes)) return;
  std::memcpy(piece->bytes + piece->size, text.bytes, text.size);
  piece->size += text.size;
}

void RenderColourChange(const TerminalDescription& t, int from, int to, Piece* out) {
  if (t.colours == kDescNoColours) return;
  const DescString& reset = t.sent[kDescSgr0];
  bool resets = from < 0 || (Bold(t, from) && !Bold(t, to)) || (Blink(from) && !Blink(to));
  const DescString* parts[4];
  int count = 0;
  if (Bold(t, to) && (resets || !Bold(t, from))) parts[count++] = &t.sent[kDescBold];
  if (Blink(to) && (resets || !Blink(from))) parts[count++] = &t.sent[kDescBlink];
  int foreground = ForegroundColour(t, to), background = BackgroundColour(to);
  if (resets || ForegroundColour(t, from) != foreground) parts[count++] = &t.foreground[foreground];
  if (resets || BackgroundColour(from) != background) parts[count++] = &t.background[background];
  Joiner joiner{out, 0, nullptr, 0, {}};
  if (resets) {
    // The reset goes first: joined with the rest only where all are SGRs.
    bool allSgr = reset.sgr;
    for (int i = 0; i < count; ++i) allSgr = allSgr && parts[i]->sgr;
    if (allSgr)
      Add(&joiner, reset);
    else
      RenderPieceString(out, reset);
  }
  for (int i = 0; i < count; ++i) Add(&joiner, *parts[i]);
  Finish(&joiner);
}

void RenderColourReset(const TerminalDescription& t, Piece* out) {
  if (t.colours == kDescNoColours) return;
  Joiner joiner{out, 0, nullptr, 0, {}};
  const DescString& reset = t.sent[kDescSgr0];
  if (reset.sgr && !t.sent[kDescOp].sgr && t.sent[kDescOp].size > 0)
    RenderPieceString(out, reset);
  else
    Add(&joiner, reset);
  Add(&joiner, t.sent[kDescOp]);
  Finish(&joiner);
}

int RenderAnsiColor(int color) { return ((color & 1) << 2) | (color & 2) | ((color & 4) >> 2); }
