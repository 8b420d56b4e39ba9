// The renderer's colours: a TextAttribute in the terminal entry's terms.
// The sixteen text-mode colours go out through setaf and setab (as ANSI
// numbers), the bright foregrounds as colours 8-15 or, with eight colours,
// as bold; blink as blink. Terminfo has no string that turns bold or blink
// off, so that takes sgr0 and the colours again. Where the strings are
// plain SGRs, their parameters are joined into one, as ECMA-48 allows.
#pragma once

#include "description.h"

// A short piece of output: a colour change, a reset.
struct Piece {
  int size;
  char bytes[6 * kDescMaxString];
};

// Adds to a piece; a byte past its end is a fault in the caller.
void RenderPieceString(Piece* piece, const DescString& text);

// What the terminal shows of TextAttribute attribute: the bits it can't
// show cleared, so that attributes that look alike compare equal.
inline int Shown(const TerminalDescription& terminal, int attribute) { return attribute & terminal.shownBits; }

// The bytes that turn the terminal's colours from the shown attribute from
// (-1: unknown) to the shown attribute to, sending only the parts that
// differ. Unknown colours start from sgr0, which also clears bold, reverse
// and the like that a shell may have left on. Nothing on a terminal
// without colours.
void RenderColourChange(const TerminalDescription& terminal, int from, int to, Piece* out);

// The bytes that give the terminal its own colours: sgr0, then op where
// the entry has it. Nothing on a terminal without colours.
void RenderColourReset(const TerminalDescription& terminal, Piece* out);
