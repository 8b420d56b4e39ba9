// The renderer's colours: a TextAttribute in the terminal entry's terms.
// The sixteen text-mode colours go out through setaf and setab (as ANSI
// numbers, or RGB values), the bright foregrounds as colours 8-15 or, with
// eight colours, as bold; blink as blink. Terminfo has no string that
// turns bold or blink off, so that takes sgr0 and the colours again. Where
// the strings are plain SGRs, their parameters are joined into one, as
// ECMA-48 allows.
#pragma once

#include "description.h"
#include "render_frame.h"

// Adds to f the bytes that turn the terminal's colours from the shown
// attribute from (negative: unknown, or the default colours) to the shown
// attribute to, sending only the parts that differ. Unknown colours start
// from sgr0, which also clears bold, reverse and the like that a shell may
// have left on; the default colours need none. Nothing on a terminal
// without colours.
void RenderColourChange(Frame* f, int from, int to);

// Adds to f the bytes that give the terminal its own colours: sgr0, then
// op where the entry has it and sgr0 does not already give them. sgr0
// alone on a terminal without colours, where always is set; else nothing
// there.
void RenderColourReset(Frame* f, bool always);

// The longest colour change of RenderColourChange or RenderColourReset on
// terminal.
size_t RenderLongestColourChange(const TerminalDescription& terminal);

// Sets the terminal's colours to those of attribute as shown, sending only
// the parts that differ.
void RenderAppendAttribute(Frame* f, int attribute);

// Sets the terminal's colours so that they draw cell, changing no more than that needs.
void RenderColoursFor(Frame* f, DeviceCell cell);

// The terminal's default colours: the state after sgr0 and op, which no
// TextAttribute stands for.
void RenderDefaultColours(Frame* f);
