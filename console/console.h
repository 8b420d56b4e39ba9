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
  uint8_t windowLeft;       // screen column of the window's left edge, 0-based
  uint8_t windowTop;        // screen row of the window's top edge, 0-based
  uint8_t windowRight;      // inclusive
  uint8_t windowBottom;     // inclusive
  TextAttribute attribute;  // used by every later write, clear and scroll
  uint8_t screenRows;
  uint8_t screenColumns;
};

// The console's record, owned by the screen unit; changed only through the
// operations below.
const ConsoleState& ConState();

// Puts the console's record and the keyboard's back to their start values,
// as before ConInit; for tests and the fuzzer, which run many dialogues in
// one process.
void ConReset();

// Screen. Window coordinates are 1-based within the window, screen
// coordinates 0-based; out-of-range requests do nothing and report nothing.

// Fills consoleState from the current screen. Moves no cursor, writes no
// cell. A failed mode query gives 80 x 25 in light grey on black.
void ConInit();
// Sets the window from 1-based inclusive screen coordinates and puts the
// cursor on its top-left cell. Anything off the screen or inverted is
// refused: then nothing changes.
void ConSetWindow(int left, int top, int right, int bottom);
// Sets the foreground (0-15) and blink (128) from color; keeps the background.
void ConSetTextColor(int color);
// Sets the background from the low three bits of color; keeps foreground and blink.
void ConSetTextBackground(int color);
// Blanks the window in the current attribute and puts the cursor on its
// top-left cell. The whole screen costs one device write.
void ConClearWindow();
// Moves the cursor to 1-based column x, row y of the window; a position
// outside the window leaves the cursor where it is.
void ConGotoXY(int x, int y);
// Moves the cursor to a 0-based screen position, unchecked.
void ConSetCursor(int column, int row);
// The cursor's 0-based screen column and row, asked of the device each
// time; the device reports them as unsigned 16-bit values.
int ConCursorColumn();
int ConCursorRow();
// Scrolls the 0-based inclusive rectangle up by lines, blanks coming in at
// the bottom. Each argument counts by its low 8 bits; 0 lines means 255,
// which blanks any rectangle the device can hold.
void ConScrollWindow(int left, int top, int right, int bottom, int lines);

// Text output.

// Writes count bytes at the cursor in the current attribute. BEL rings, BS
// steps left (not past the window's left edge), LF steps down, CR goes to
// the left edge; every other byte is shown. Wraps at the right edge and
// scrolls the window up at the bottom. Reads the cursor once and places it
// once; one device write per run of shown bytes. Returns the last byte
// taken, 0 when count is 0.
int ConWriteText(const uint8_t* text, int count);
// Writes the byte ch AND 0xFF through the writer and returns it.
int ConPutChar(int ch);
// Formats as printf does and writes the result at the cursor, at most 80
// characters per writer call. Returns the number of characters produced.
// A format that vsnprintf can't encode writes nothing and returns 0; a
// result too long for the stack goes through the heap, and only if that
// fails too is it cut to what the stack holds.
int ConPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Keyboard. A key is 0-255; kConReadFailed when the keyboard read failed.
constexpr int kConReadFailed = -1;

// The next key without echo. Order: the pushed-back key, then the pending
// half of an extended key, then the keyboard, which blocks. An extended key
// reads as 0, then its scan code.
int ConGetKey();
// Puts back the low 8 bits of key for the next read and returns them;
// kConSlotFull and no change when a key already waits (there is one slot).
constexpr int kConSlotFull = -1;
int ConUngetKey(int key);
// Like ConGetKey, and writes the key at the cursor through ConPutChar. A
// pushed-back key was echoed when first read, so it isn't echoed again; a
// failed read is no key and writes nothing.
int ConGetKeyEcho();
// Reads fields from the keyboard, with echo, as scanf reads them from a
// stream: white space, ordinary characters, %%, the integers d i u o x X
// (with *, width and hh h l ll) and %n. The key that ends a field is left
// for the next read. A field ends after width keys (sign included) and
// still reads one key more, which is echoed and put back. Returns the
// number of fields stored, or -1 when a keyboard read failed before any
// field took a digit.
int ConScanf(const char* format, ...);
