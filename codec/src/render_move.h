// The renderer's cursor moves: every way the terminal's entry offers of
// getting from one cell to another (cup; home, CR or nothing first; then
// vpa or a relative step down or up, and hpa or a relative step across),
// each costed by the length of the entry's strings, the cheapest chosen,
// as a curses-style cursor optimisation does. The expansions of the
// parametrised strings are cached by parameter, filled as moves ask.
#pragma once

#include <string_view>

#include "description.h"

// LF as a step of a move, where the entry's cud1 or ind is LF.
constexpr int kMoveLineFeed = -1;

struct MoveStep {
  int what;   // a DescCapability, or kMoveLineFeed
  int times;  // sent so often in a row: one without parameters (and LF) repeats, one with goes once
  int p1;     // the parameters of one with them, as terminfo numbers them: cup's row and
  int p2;     // column, the others' count or place in p1
};

// The cost of no way at all.
constexpr int kMoveNone = 1 << 20;

// A move costing more than the description's moveLimit is not considered:
// that bounds a frame's size.
struct Move {
  int cost;  // its bytes; kMoveNone: the entry gives no way
  int steps;
  MoveStep step[3];
};

// Keeps the cache for terminal: it is emptied whenever terminal is another
// description than the one it was filled for. Room for an expansion of
// terminal's moveLimit must have been made by RenderMoveReserve.
void RenderMoveCacheFor(const TerminalDescription& terminal);

// Room for expansions of up to limit bytes. False where memory runs out.
bool RenderMoveReserve(int limit);

// The expansion of a capability with parameters (kDescCup .. kDescIch) for
// p1, and p2 for cup's column, from the cache; empty where the entry gives
// none, or it is longer than the description's moveLimit (or the room
// made for it). Valid until the next call.
std::string_view RenderMoveExpansion(const TerminalDescription& terminal, int capability, int p1, int p2 = 0);

// The cheapest move from (fromColumn, fromRow), either -1 when unknown, to
// (column, row) on the screen. With the column unknown the cursor may be
// waiting after the last column for a wrap, where a relative move lands
// differently on different terminals: the column is then set absolutely
// (CR or hpa) before any relative step. LF never scrolls here: the target
// is on the screen, and the output isn't post-processed in raw mode.
Move RenderMoveBest(const TerminalDescription& terminal, int fromColumn, int fromRow, int column, int row);

// The length of RenderMoveExpansion(terminal, capability, p1, p2), 0 where
// it gives none; for the form nearly every entry's moves take, counted
// without expanding the string.
int RenderMoveCost(const TerminalDescription& terminal, int capability, int p1, int p2 = 0);

// No more than the fewest bytes any expansion of the capability takes,
// whatever its parameters: for the common form its literal bytes and a
// digit for each parameter, else 1; 0 where the entry lacks it.
int RenderMoveLeast(const TerminalDescription& terminal, int capability);
