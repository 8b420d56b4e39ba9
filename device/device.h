// The layer beneath the console: an in-memory grid of cells with a cursor,
// and a key source. The console draws only here; the terminal layer (or a
// test) reads the grid and supplies the keys.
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

// How often each device service was called: the console's cost rules
// (one call per run, one cursor read per write) are checked against these.
struct DeviceCalls {
  long getCursor;
  long setCursor;
  long readCell;
  long writeNCell;
  long scrollUp;
  long writeCharStr;
  long beep;
  long kbdGetStatus;
  long kbdSetStatus;
  long kbdCharIn;
};

struct DeviceScreen {
  int columns;            // 0: no text screen; DevGetMode then fails
  int rows;
  int cursorColumn;       // 0-based; may stand outside the grid, as set
  int cursorRow;
  bool cellsReadable;     // false where the cell under the cursor can't be read back
  int pendingBells;       // bells sounded and not yet rung by the terminal
  DeviceCell cells[kDeviceMaxRows][kDeviceMaxColumns];
};

extern DeviceScreen deviceScreen;
extern DeviceCalls deviceCalls;

// Keyboard input mode bits, as the console's keyboard expects them.
constexpr int kDeviceEchoOff = 0x0002;
constexpr int kDeviceRawInput = 0x0004;
extern int deviceKeyboardMode;     // what DevKbdGetStatus reports
extern bool deviceKeyboardStatusFails;

// The key source behind DevKbdCharIn: blocks for the next keystroke and
// returns 0, or non-zero when no key could be read. Installed by the
// terminal layer or a test; null means every read fails.
extern int (*deviceKeySource)(DeviceKey* key);

// Sets the grid to columns x rows of light grey on black blanks, the cursor
// at the top-left, counters cleared. Sizes are clamped to the maxima.
void DevReset(int columns, int rows);

// Video services. Results: 0 for success. Rows and columns are 0-based
// screen positions; cells that fall outside the grid are not written.
int DevGetMode(int* columns, int* rows);
void DevGetCursor(int* column, int* row);
void DevSetCursor(int column, int row);
int DevReadCell(int column, int row, DeviceCell* cell);
// Writes cell count times from (row, column) on, carrying on at the start of
// the following rows, up to the end of the screen.
void DevWriteNCell(DeviceCell cell, int count, int row, int column);
// Scrolls the inclusive rectangle up by lines; the rows that come in at the
// bottom hold blank. lines >= the rectangle's height blanks all of it.
void DevScrollUp(int top, int left, int bottom, int right, int lines, DeviceCell blank);
// Writes count characters side by side on row from column, all in attribute;
// every byte is a character, none is acted on.
void DevWriteCharStrAtt(const uint8_t* text, int count, int row, int column, uint8_t attribute);
void DevBeep(int frequency, int milliseconds);

// Keyboard services.
int DevKbdGetStatus(int* inputMode);
int DevKbdSetStatus(int inputMode);
int DevKbdCharIn(DeviceKey* key);
