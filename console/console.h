// The text console: a window on the screen, a current colour attribute, a
// cursor in window-relative 1-based coordinates, a character writer that
// wraps and scrolls, formatted output, and a keyboard with push-back, echo
// and formatted field input. Everything draws through the device (device.h).
#pragma once

#include <cstdint>

// One byte per cell: bits 0-3 foreground (bit 3 bright), 4-6 background,
// bit 7 blink.
using TextAttribute = uint8_t;

// The console's one record. All 0 until ConInit.
struct ConsoleState {
  uint8_t windowLeft;     // screen column of the window's left edge, 0-based
  uint8_t windowTop;      // screen row of the window's top edge, 0-based
  uint8_t windowRight;    // inclusive
  uint8_t windowBottom;   // inclusive
  TextAttribute attribute;  // used by every later write, clear and scroll
  uint8_t screenRows;
  uint8_t screenColumns;
};

// The keyboard's one record: a one-key push-back slot and the second half of
// an extended key still to be delivered. Its initialisers are the start
// state: with 0 in pendingPrefix the first read would return a scan code
// instead of waiting for a key.
struct KeyboardState {
  uint8_t hasPushedKey = 0;     // 1 while a key waits in pushedKey
  uint8_t pushedKey = 0;
  uint8_t pendingPrefix = 0xFF;  // 0x00 or 0xE0 while a scan code waits; 0xFF when none
  uint8_t pendingScanCode = 0;
};

// Exported: the screen and the text output both keep to it, and tests set
// the attribute directly.
extern ConsoleState consoleState;
extern const int wrapLineStep;  // rows the cursor moves down at a wrap

// The keyboard's record, owned by the keyboard unit; read-only for tests.
const KeyboardState& ConKeyboardState();

// Puts both records back to their start values, as before ConInit; for
// tests and the fuzzer, which run many dialogues in one process.
void ConReset();

// Screen.
void ConInit();
void ConSetWindow(int left, int top, int right, int bottom);
void ConSetTextColor(int color);
void ConSetTextBackground(int color);
void ConClearWindow();
void ConGotoXY(int x, int y);
void ConSetCursor(int column, int row);
int ConCursorColumn();
int ConCursorRow();
void ConScrollWindow(int left, int top, int right, int bottom, int lines);

// Text output.
int ConWriteText(const uint8_t* text, int count);
int ConPutChar(int ch);
int ConPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Keyboard. A key is 0-255; kConReadFailed when the keyboard read failed.
constexpr int kConReadFailed = -1;
int ConGetKey();
int ConUngetKey(int key);
int ConGetKeyEcho();
int ConScanf(const char* format, ...);
