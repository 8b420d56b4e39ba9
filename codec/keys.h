// The key decoder: terminal input bytes in, DeviceKey values out. Fed one
// byte at a time with the time passed in, so timing is the caller's.
#pragma once

#include <cstdint>

#include "device.h"

// Input quiet for this long turns a lone ESC into the Escape key and
// drops an unfinished sequence.
constexpr int64_t kKeyEscapeTimeoutMs = 30;
// Bytes an escape sequence may hold before the rest of it is swallowed.
constexpr int kKeyMaxSequence = 16;
// Keys one call can yield at most.
constexpr int kKeyMaxOut = 4;

// PC scan codes of the keys that come as escape sequences, unmodified.
enum KeyScan : uint8_t {
  kScanF1 = 0x3B,  // F1-F10 are 0x3B-0x44
  kScanHome = 0x47,
  kScanUp = 0x48,
  kScanPageUp = 0x49,
  kScanLeft = 0x4B,
  kScanKeypad5 = 0x4C,  // the keypad's 5 with Num Lock off
  kScanRight = 0x4D,
  kScanEnd = 0x4F,
  kScanDown = 0x50,
  kScanPageDown = 0x51,
  kScanInsert = 0x52,
  kScanDelete = 0x53,
  kScanF11 = 0x85,
  kScanF12 = 0x86,
};

// The modifiers held with a key, as bits; xterm's modifier parameter is one
// more than the sum of the first three.
enum KeyModifier : uint8_t {
  kKeyShift = 1,
  kKeyAlt = 2,
  kKeyCtrl = 4,
};

// The PC keyboard's own codes for modified keys, one table for every
// backend. The scan code that the PC gives the extended key scan (one of
// KeyScan) held with modifiers: Shift-, Ctrl- and Alt- F1-F12, Ctrl- and
// Alt- with the cursor and editing keys. Alt goes before Ctrl, and Ctrl
// before Shift, as on the PC; where the PC has no code of its own for the
// combination (Shift with an arrow, say), scan itself.
uint8_t KeyPcScan(uint8_t scan, int modifiers);

// The scan code of Alt held with the key that types character, which the
// PC gives as {0, scan}: the letters (either case), the digits, - = [ ] ;
// ' ` \ , . / and Backspace (8), Tab (9), Enter (13) and Escape (27). 0
// where the PC has no Alt code for it.
uint8_t KeyPcAltScan(uint8_t character);

// The PC's other keys of their own: Shift-Tab and Ctrl-@ (Ctrl-2), each
// {0, scan}.
constexpr uint8_t kScanShiftTab = 0x0F;
constexpr uint8_t kScanCtrlAt = 0x03;

// The key a character with no glyph of code page 437 gives (an emoji, a
// euro sign): still a key, which "any other key" takes and the range field
// does not, shown as the question mark that stands for it.
constexpr uint8_t kKeyNoGlyph = '?';

enum KeyDecoderState : uint8_t {
  kKeyGround,   // nothing pending
  kKeyEscape,   // ESC seen
  kKeyCsi,      // ESC [ ...
  kKeySs3,      // ESC O ...
  kKeyDiscard,  // an over-long sequence, swallowed up to its final byte
  kKeyUtf8,     // inside a multi-byte UTF-8 character
};

struct KeyDecoder {
  bool utf8;  // input is UTF-8 (else bytes are cp437 as they are)
  KeyDecoderState state;
  // An ESC came before the pending one, in the same read: Alt held with
  // what follows (rxvt's ESC ESC [ A for Alt-Up, ESC ESC for Alt-Escape).
  bool alt;
  bool escapeThisRead;               // the pending ESC came in the read going on
  int length;                        // bytes held in pending
  int utf8Remaining;                 // continuation bytes still expected
  int64_t lastByteMs;                // when the last pending byte came
  uint8_t pending[kKeyMaxSequence];  // the sequence or character so far
};

// Puts the decoder in its start state, nothing pending.
void KeyInit(KeyDecoder* decoder, bool utf8);

// Takes byte, received at nowMs (any monotonic milliseconds). Stores the
// keys it completes in keys (room for kKeyMaxOut) and returns their count.
// Enter (CR) is 13, Backspace (DEL or BS) 8, Ctrl-@ (NUL) {0x00,
// kScanCtrlAt}; keys without a character are {0x00, scan code}, with the
// PC's code for the modifiers held (KeyPcScan); ESC followed in the same
// read by a character is Alt with it, {0x00, KeyPcAltScan}, or the
// character alone where the PC has no Alt code for it. A character that
// code page 437 cannot show is kKeyNoGlyph. If input had been quiet past
// the timeout, what was pending is settled first, as by KeyExpire.
int KeyFeed(KeyDecoder* decoder, uint8_t byte, int64_t nowMs, DeviceKey* keys);

// Says that the bytes of one read have all been fed: a byte after a
// pending ESC comes from a later read, so the ESC was the Escape key (or
// begins a sequence split across the reads), not Alt.
void KeyEndOfRead(KeyDecoder* decoder);

// Settles what is pending when input has been quiet for the timeout by
// nowMs: a lone ESC becomes key 27 (two in one read Alt-Escape), an
// unfinished sequence is dropped, an unfinished UTF-8 character gives its
// bytes as they are. Returns the key
// count stored in keys (room for kKeyMaxOut).
int KeyExpire(KeyDecoder* decoder, int64_t nowMs, DeviceKey* keys);

// Milliseconds from nowMs until KeyExpire would act; -1 when nothing is
// pending (wait for ever), 0 when it is due.
int KeyTimeoutMs(const KeyDecoder& decoder, int64_t nowMs);
