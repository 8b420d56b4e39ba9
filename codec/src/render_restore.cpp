// The renderer's ways off the picture: the notice that stands in for it,
// the restore that gives the terminal back, the keyboard's ask and its
// undo, and the fresh line below it.
#include <algorithm>
#include <cstring>

#include "render.h"
#include "render_colour.h"
#include "render_erase.h"
#include "render_frame.h"

void RenderNotice(const char* text, int bells, RenderFront* front, const RenderTarget& target, RenderOutput* out) {
  Frame f = RenderMakeFrame(nullptr, front, target, out);
  RenderAppendBytes(&f, target.lead.substr(0, kRenderLeadMax));
  RenderInvalidate(front);
  RenderDefaultColours(&f);
  if (RenderCanEraseScreen(*f.terminal)) {
    RenderEraseScreen(&f);
  } else {
    RenderPlaceCursor(&f, 0, 0);
  }
  size_t length = std::min(std::strlen(text), kRenderNoticeMax);
  size_t room = target.columns > 1 ? static_cast<size_t>(target.columns - 1) : 0;
  RenderAppend(&f, text, std::min(length, room));
  for (int i = 0; i < bells; ++i) RenderAppend(&f, "\a", 1);
  RenderInvalidate(front);
  out->size = f.size;
  out->overflow = f.overflow;
}

void RenderRestore(const TerminalDescription* terminal, const RenderFront* front, RenderOutput* out) {
  RenderFront unknown{};
  RenderInvalidate(&unknown);
  RenderTarget target{0, 0, false, terminal};
  Frame f = RenderMakeFrame(nullptr, &unknown, target, out);
  const TerminalDescription& t = *f.terminal;
  if (!front || front->attribute != kRenderDefaultColours) RenderColourReset(&f, true);
  // The renderer hides the cursor and turns autowrap off only where the
  // description can undo it.
  if (!front || !front->cursorShown) RenderAppendString(&f, t.sent[kDescCnorm]);
  RenderAppendString(&f, t.sent[kDescSmam]);
  out->size = f.size;
  out->overflow = f.overflow;
}

std::string_view RenderKeyboardAsk(const TerminalDescription* terminal, bool save) {
  if (!terminal || !terminal->metaSendsEscape) return {};
  return save ? "\x1b[?1036s\x1b[?1036h" : "\x1b[?1036h";
}

std::string_view RenderKeyboardBack(const TerminalDescription* terminal) {
  return terminal && terminal->metaSendsEscape ? "\x1b[?1036r" : "";
}

void RenderBelowPicture(const TerminalDescription* terminal, int rows, RenderFront* front, RenderOutput* out) {
  RenderTarget target{0, 0, false, terminal};
  Frame f = RenderMakeFrame(nullptr, front, target, out);
  const TerminalDescription& t = *f.terminal;
  if (front->attribute != kRenderDefaultColours) RenderColourReset(&f, true);
  RenderAppendBytes(&f, RenderMoveExpansion(t, kDescCup, rows - 1, 0));
  RenderAppend(&f, "\r\n", 2);
  front->valid = false;
  front->attribute = kRenderDefaultColours;
  front->cursorColumn = front->cursorRow = -1;
  out->size = f.size;
  out->overflow = f.overflow;
}
