// The layer beneath the console: an in-memory grid of cells with a cursor,
// and a key source. The console draws only here; the terminal layer (or a
// test) reads the grid and supplies the keys. Positions are 0-based and
// always given column first, then row; rectangles left, top, right, bottom.
#pragma once

#include <cstdint>

constexpr int kDeviceMaxColumns = 255;  // ConsoleState keeps sizes in 8 bits
constexpr int kDeviceMaxRows = 255;

struct DeviceCell {
  uint8_t character;
  uint8_t attribute;  // a TextAttribute
};

// One keystroke as the keyboard reports it: a character code, or 0x00 / 0xE0
// with a PC scan code for keys that have no character.
struct DeviceKey {
  uint8_t charCode;
  uint8_t scanCode;
};

struct DeviceScreen {
  int columns;  // 0: no text screen; DevGetMode then fails
  int rows;
  int cursorColumn;  // 0-based; may stand outside the grid, as set
  int cursorRow;
  bool cellsReadable;  // false where the cell under the cursor can't be read back
  int pendingBells;    // bells sounded and not yet taken by DevTakeBells
  // The grid's rows, at least `rows` of them, each of the widest size: a
  // cell is cells[row][column]. DevReset allocates them, so that the grid
  // takes the memory of the rows it has.
  DeviceCell (*cells)[kDeviceMaxColumns];
};

// Blocks for the next keystroke: 0 with the key, non-zero when no key could
// be read.
using DeviceKeySource = int (*)(DeviceKey* key);

// Sets the grid to columns x rows of light grey on black blanks (cells
// beyond them are no part of it and keep what they hold), readable,
// the cursor at the top-left, no bells. Sizes are clamped to the maxima. Allocates the
// rows the first time a size needs more than it has; where that fails, the
// grid has no size (DevGetMode fails). Keeps the key source. Called by the
// backend at start-up and by tests, never by the dialogue.
void DevReset(int columns, int rows);

// The grid as it stands, for the terminal to render and tests to read.
const DeviceScreen& DevScreen();

// Where the screen can't be asked for a cell (a terminal), DevReadCell fails.
void DevSetCellsReadable(bool readable);
// The source of DevKbdCharIn's keys; null makes every read fail.
void DevAttachKeySource(DeviceKeySource source);
// The bells sounded since the last call; they are then no longer pending.
int DevTakeBells();

// Video services. Results: 0 for success. Cells that fall outside the grid
// are not written.
int DevGetMode(int* columns, int* rows);
void DevGetCursor(int* column, int* row);
void DevSetCursor(int column, int row);
int DevReadCell(int column, int row, DeviceCell* cell);
// Writes cell count times from (column, row) on, carrying on at the start of
// the following rows, up to the end of the screen.
void DevWriteNCell(DeviceCell cell, int count, int column, int row);
// Scrolls the inclusive rectangle up by lines; the rows that come in at the
// bottom hold blank. lines >= the rectangle's height blanks all of it.
void DevScrollUp(int left, int top, int right, int bottom, int lines, DeviceCell blank);
// Writes count characters side by side on row from column, all in attribute;
// every byte is a character, none is acted on.
void DevWriteCharStrAtt(const uint8_t* text, int count, int column, int row, uint8_t attribute);
// A bell, counted in pendingBells for the backend, which sounds it as its
// screen does: the terminal's own bell, or a tone on Windows.
void DevBeep();

// The next keystroke from the key source: 0 with it, non-zero when no key
// could be read or there is no key source. Keys are never echoed: the
// backend keeps its screen's keyboard raw for the whole run.
int DevKbdCharIn(DeviceKey* key);
