// Turns the device grid into terminal output: a diff against a copy of what
// the terminal shows, built into one buffer for one write, in the terms of
// the terminal's description. It makes no system call and reads nothing
// but its arguments, so it is tested without a terminal; it keeps scratch
// space and a cache of its own (RenderFrame says which), so it is not
// reentrant.
#pragma once

#include <cstddef>
#include <string_view>

#include "description.h"
#include "device.h"

// The attribute of a front whose terminal shows its own colours (after sgr0
// and op), which no TextAttribute stands for.
constexpr int kRenderDefaultColours = -2;

// The longest notice text RenderNotice sends; a longer one is cut.
constexpr size_t kRenderNoticeMax = 256;

// What the terminal is known to show.
struct RenderFront {
  bool valid;        // false: unknown; the next frame paints every cell
  int attribute;     // the TextAttribute the terminal's colours stand for; -1 unknown
  int cursorColumn;  // the terminal's cursor, 0-based; -1 unknown
  int cursorRow;
  bool cursorShown;  // known to be shown: false from civis to cnorm, and while nothing is known
  // Within the part of the grid on the terminal, `columns` cells to a row:
  // each cell as the terminal shows it (an erased cell is a space in the
  // colours it was erased in). Packed at that width, so that a picture's
  // cells take the few pages they fill, not those of rows of the largest
  // width.
  int columns;
  DeviceCell* cells;  // room for `room` cells, made by RenderReserve
  size_t room;
};

// The terminal drawn on.
struct RenderTarget {
  int columns;  // its current size: the grid is clipped to it
  int rows;
  bool utf8;                                      // glyphs in UTF-8, else ASCII stand-ins
  const TerminalDescription* terminal = nullptr;  // what it understands; null: the built-in dialect
  // The restore follows the frame at once (RenderRestore), showing the
  // cursor where the frame has not: the frame need not show it, nor hide it.
  bool restoreFollows = false;
  // Bytes that go before the frame's own (the keyboard's ask,
  // RenderKeyboardAsk), at most kRenderLeadMax of them.
  std::string_view lead = {};
};

// The longest lead a frame or notice takes.
constexpr size_t kRenderLeadMax = 32;

struct RenderOutput {
  size_t size;
  bool overflow;  // the frame did not fit; never expected, front invalidated
  char* bytes;    // room for `capacity` bytes, made by RenderReserve
  size_t capacity;
};

// Gives front and out, and the renderer's own scratch space, room for every
// frame of a grid of up to columns x rows cells on the terminal that
// terminal describes (null: the built-in dialect), with up to bells bells,
// and for the notice and the restore: the worst frame sends every cell
// with its own cursor move (at most kDescMaxMove bytes), colour change and
// glyph, and a few of the description's strings around them. Allocates
// only where more room is needed, so that the caller does it when it
// starts and when the terminal grows, never while the dialogue waits for a
// frame; a front given more room is invalidated. False where memory runs
// out (what room was made stays).
bool RenderReserve(int columns, int rows, int bells, const TerminalDescription* terminal, RenderFront* front,
                   RenderOutput* out);

// Forgets what the terminal shows, so that the next frame repaints it all
// (after a resize or a return from a stop).
void RenderInvalidate(RenderFront* front);

// Builds into out the bytes that make the terminal show grid, and updates
// front to what they leave shown, after target.lead. Every byte sent is one of the strings of
// the terminal's description, as it gives them, or a glyph; plain SGR
// strings may be joined into one SGR, as ECMA-48 allows.
// - only cells that look different are sent: a blank (byte 0 or a space,
//   or in ASCII whatever stands in as a space) looks the same on the same
//   background whatever its foreground and blink; on a terminal without
//   colours everything is drawn in its own colours, so that colours alone
//   never differ;
// - colours only where they change: setaf and setab with the text-mode
//   colours as ANSI numbers, bright foregrounds as colours 8-15 on a
//   terminal of sixteen colours or more and as bold on one of eight, blink
//   as blink; bold or blink turned off by sgr0 and the colours again; for
//   a blank only its background;
// - cursor moves only where the next cell isn't adjacent, the cheapest of
//   those the description gives (cup; home, CR or nothing first, then vpa,
//   cud/cuu, their one-step forms, LF or ri, and hpa, cuf/cub or theirs),
//   each costed by its length, or re-sending the few unchanged cells in
//   between (also on the way to the grid's cursor at the end);
// - on a terminal with background-colour erase, or one drawn without
//   colours, where an erase leaves just the blank the grid asks for, a run
//   of blanks on one background is erased rather than written where that
//   costs less: with
//   el where the run reaches the terminal's last column, else with ech, the
//   colours set first; one erase reaches over the cells drawn after it to
//   the runs beyond them where that saves their erases; and on a terminal
//   no larger than the grid, a frame
//   that changes more than one row starts with the whole screen erased
//   (clear, or ed from home) in the background of most blanks, or erases
//   with ed from the start of the first row below the top that changes to
//   blanks alone, whichever makes the frame shortest (the least erasing of
//   equals). Elsewhere blanks are written as spaces;
// - a full repaint on a terminal that wraps as soon as its last column is
//   written (am without xenl) first turns autowrap off (rmam) where it can
//   turn it back on; where autowrap stays on, a cell written in the last
//   column is followed by an absolute or CR-first move, and on a terminal
//   that wraps at once its bottom-right cell is written one column to its
//   left and pushed into place by inserting the glyph that belongs there
//   (ich1, ich or insert mode, whichever is shortest), or left unwritten
//   where the entry can't insert;
// - a full repaint on a terminal larger than the grid first erases the
//   whole screen in the default colours, so nothing outside the grid stays
//   from before; on one that erases nothing (no clear, no ed) the outside
//   is left alone;
// - then bells as BELs, as many as given (the backend caps them), then
//   the cursor to the grid's cursor (clamped onto the visible grid);
// - a frame that changes more than one row and must then move the cursor
//   back to its place (it would be seen going there) hides the cursor
//   (civis) first and shows it (cnorm) last, where the terminal has both,
//   but not where target.restoreFollows; a cursor nothing is known of is
//   shown at the end (cnorm), where the restore does not follow.
// A frame that does not fit the room RenderReserve made is a fault: the
// frame overflows and the front is invalidated.
// Every cell byte is drawn as its glyph: none reaches the terminal as a
// control. A cell no move of the description reaches is left as it is.
// Not reentrant: it keeps scratch space for comparing the ways of building
// the same frame, and a cache of the moves' expansions for the last
// description it was given.
void RenderFrame(const DeviceScreen& grid, int bells, RenderFront* front, const RenderTarget& target,
                 RenderOutput* out);

// Builds into out the bytes that replace the picture with text alone,
// after target.lead: the default colours (sgr0 and op, where the terminal has colours), the whole
// screen erased where the terminal can, else the cursor home, then
// text from the top-left corner, cut to one cell short of the last column
// so that nothing wraps (and to kRenderNoticeMax), and bells as BELs, as
// many as given. text is printable ASCII. front is invalidated, so the
// next frame repaints.
void RenderNotice(const char* text, int bells, RenderFront* front, const RenderTarget& target, RenderOutput* out);

// The ANSI colour number (0-7) of text-mode colour (0-7): red and blue swap.
int RenderAnsiColor(int color);

// Builds into out the bytes that give the terminal back, each string once,
// in its description's terms (terminal null: the built-in dialect): the
// default colours (sgr0, and op where sgr0 does not give them; sgr0 alone
// where the terminal has no colours), cnorm where the cursor may be hidden
// (civis), smam where the renderer may have turned autowrap off (rmam, on
// a terminal that wraps at once). front null: nothing is known of the
// terminal, and each is sent;
// made so once at start-up, a crash handler only writes them. Else the
// colours are left out where front shows the default colours already,
// and cnorm where it shows the cursor.
void RenderRestore(const TerminalDescription* terminal, const RenderFront* front, RenderOutput* out);

// What the run asks of the keyboard where the description says
// metaSendsEscape: Alt with a character sends Escape before it (xterm's
// metaSendsEscape, private mode 1036), xterm's own sequences, which the
// entry has no name for. With save, the terminal's own setting is saved
// first (XTSAVE), for RenderKeyboardBack; without, the run's is only set
// again (after a stop that kept the saved one). Empty elsewhere.
std::string_view RenderKeyboardAsk(const TerminalDescription* terminal, bool save);

// What gives the terminal back the setting RenderKeyboardAsk saved
// (XTRESTORE); empty where the description does not say metaSendsEscape.
std::string_view RenderKeyboardBack(const TerminalDescription* terminal);

// Builds into out the bytes that leave the cursor at the start of a fresh
// line below the picture on a terminal of rows rows: the default colours
// first, as RenderRestore gives them, so that the line that scrolls in is
// not blue, then cup to the bottom row, CR and LF. front then shows the
// default colours, and nothing else is known of what it shows.
void RenderBelowPicture(const TerminalDescription* terminal, int rows, RenderFront* front, RenderOutput* out);
