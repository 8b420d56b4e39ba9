// The key decoder: a small state machine over escape sequences and UTF-8.
#include "keys.h"

#include <cassert>

#include "glyphs.h"

namespace {

constexpr uint8_t kEsc = 0x1B;

DeviceKey Extended(uint8_t scan) { return DeviceKey{0x00, scan}; }
DeviceKey Plain(uint8_t code) { return DeviceKey{code, 0}; }

void Reset(KeyDecoder* decoder) {
  decoder->state = kKeyGround;
  decoder->alt = false;
  decoder->escapeThisRead = false;
  decoder->length = 0;
  decoder->utf8Remaining = 0;
}

void Hold(KeyDecoder* decoder, uint8_t byte, int64_t nowMs) {
  // A sequence that fills the buffer turns to discarding before the next
  // byte, so a full buffer here is a fault; Release builds drop the byte.
  assert(decoder->length < kKeyMaxSequence);
  if (decoder->length < kKeyMaxSequence) decoder->pending[decoder->length++] = byte;
  decoder->lastByteMs = nowMs;
}

// The pending bytes of a broken UTF-8 character, each as a key of itself.
int PendingAsBytes(KeyDecoder* decoder, DeviceKey* keys) {
  int count = decoder->length;
  for (int i = 0; i < count; ++i) keys[i] = Plain(decoder->pending[i]);
  Reset(decoder);
  return count;
}

// The Escape key, or Alt-Escape after an ESC of the same read.
DeviceKey EscapeKey(const KeyDecoder& decoder) { return decoder.alt ? Extended(KeyPcAltScan(kEsc)) : Plain(kEsc); }

// What is pending, settled now that no more of it is coming.
int Settle(KeyDecoder* decoder, DeviceKey* keys) {
  if (decoder->state == kKeyEscape) {
    keys[0] = EscapeKey(*decoder);
    Reset(decoder);
    return 1;
  }
  if (decoder->state == kKeyUtf8) return PendingAsBytes(decoder, keys);
  Reset(decoder);  // an unfinished escape sequence is dropped whole
  return 0;
}

// The scan code of the numbered forms CSI n ~ (VT220, xterm, Linux) and
// CSI n ^ / $ / @ (rxvt with modifiers); 0 when n is no key. The VT220's
// F13-F20, which rxvt and the Linux console send for Shift with F3-F10,
// add Shift to *modifiers.
uint8_t TildeScan(int number, int* modifiers) {
  switch (number) {
    case 1:
    case 7: return kScanHome;
    case 2: return kScanInsert;
    case 3: return kScanDelete;
    case 4:
    case 8: return kScanEnd;
    case 5: return kScanPageUp;
    case 6: return kScanPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return static_cast<uint8_t>(kScanF1 + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return static_cast<uint8_t>(kScanF1 + 5 + number - 17);
    case 23: return kScanF11;
    case 24: return kScanF12;
    default: break;
  }
  // F13-F20 are 25 26 28 29 31 32 33 34: F3-F10 with Shift.
  static constexpr int kShifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) {
    if (kShifted[i] != number) continue;
    *modifiers |= kKeyShift;
    return static_cast<uint8_t>(kScanF1 + 2 + i);
  }
  return 0;
}

// The modifiers of xterm's parameter m: one more than the sum of Shift 1,
// Alt 2 and Ctrl 4 (and of Meta 8 and up, which the PC has not).
int XtermModifiers(int parameter) { return parameter > 1 ? (parameter - 1) & (kKeyShift | kKeyAlt | kKeyCtrl) : 0; }

// The numeric parameters of a sequence: digits and ';', at most two, each
// below 1000; -1 where one is absent. False for anything else (a private
// marker, as replies carry, or a colon).
bool Parameters(const uint8_t* bytes, int length, int* first, int* second) {
  int* parameter = first;
  *first = *second = -1;
  for (int i = 0; i < length; ++i) {
    uint8_t byte = bytes[i];
    if (byte == ';') {
      if (parameter == second) return false;
      parameter = second;
      continue;
    }
    if (byte < '0' || byte > '9') return false;
    *parameter = (*parameter < 0 ? 0 : *parameter) * 10 + (byte - '0');
    if (*parameter > 999) return false;
  }
  return true;
}

// The key of a finished sequence ESC '[' or 'O', parameters, final, with
// the PC's code for its modifiers; 0 for one that is no key here (it is
// then swallowed).
uint8_t SequenceScan(const uint8_t* sequence, int length, int modifiers) {
  bool ss3 = sequence[1] == 'O';
  uint8_t final = sequence[length - 1];
  // The Linux console's F1-F5: ESC [ [ A-E.
  if (!ss3 && length == 4 && sequence[2] == '[')
    return final >= 'A' && final <= 'E' ? static_cast<uint8_t>(kScanF1 + final - 'A') : 0;
  int first, second;
  if (!Parameters(sequence + 2, length - 3, &first, &second)) return 0;
  if (!ss3 && (final == '~' || final == '^' || final == '$' || final == '@')) {
    // rxvt's finals: '$' Shift, '^' Ctrl, '@' both.
    if (final == '$' || final == '@') modifiers |= kKeyShift;
    if (final == '^' || final == '@') modifiers |= kKeyCtrl;
    uint8_t scan = TildeScan(first, &modifiers);
    return scan != 0 ? KeyPcScan(scan, modifiers | XtermModifiers(second)) : 0;
  }
  // Shift-Tab, whatever else is held.
  if (!ss3 && final == 'Z') return kScanShiftTab;
  // The letter keys: CSI with no parameter or xterm's 1;m; SS3 with m
  // alone (older xterm) or 1;m. rxvt's lower-case finals are Shift with an
  // arrow after CSI, Ctrl after SS3.
  if (second >= 0) {
    if (first > 1) return 0;
    modifiers |= XtermModifiers(second);
  } else if (ss3) {
    modifiers |= XtermModifiers(first);
  } else if (first > 1) {
    return 0;
  }
  if (final >= 'a' && final <= 'd') {
    modifiers |= ss3 ? kKeyCtrl : kKeyShift;
    final = static_cast<uint8_t>(final - 'a' + 'A');
  }
  uint8_t scan = 0;
  switch (final) {
    case 'A': scan = kScanUp; break;
    case 'B': scan = kScanDown; break;
    case 'C': scan = kScanRight; break;
    case 'D': scan = kScanLeft; break;
    case 'H': scan = kScanHome; break;
    case 'F': scan = kScanEnd; break;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': scan = static_cast<uint8_t>(kScanF1 + final - 'P'); break;
    default: return 0;
  }
  return KeyPcScan(scan, modifiers);
}

bool IsFinal(const KeyDecoder& decoder, uint8_t byte) {
  // ESC [ [ is the Linux console's function-key prefix, not a final.
  if (decoder.state == kKeyCsi && decoder.length == 2 && byte == '[') return false;
  // rxvt's shifted editing keys end in '$'.
  if (decoder.state == kKeyCsi && byte == '$') return true;
  return byte >= 0x40 && byte <= 0x7E;
}

// The key of a complete UTF-8 character: its code page 437 byte, the bytes
// themselves when the encoding is invalid, kKeyNoGlyph when 437 has no
// glyph for it.
int DecodeUtf8(KeyDecoder* decoder, DeviceKey* keys) {
  const uint8_t* bytes = decoder->pending;
  int length = decoder->length;
  uint32_t code = bytes[0] & (0x7F >> length);
  for (int i = 1; i < length; ++i) code = (code << 6) | (bytes[i] & 0x3F);
  static constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  bool valid = code >= kSmallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  if (!valid) return PendingAsBytes(decoder, keys);
  Reset(decoder);
  int byte = GlyphFromCodePoint(code);
  keys[0] = Plain(byte < 0 ? kKeyNoGlyph : static_cast<uint8_t>(byte));
  return 1;
}

int Ground(KeyDecoder* decoder, uint8_t byte, int64_t nowMs, DeviceKey* keys) {
  if (byte == kEsc) {
    decoder->state = kKeyEscape;
    decoder->escapeThisRead = true;
    Hold(decoder, byte, nowMs);
    return 0;
  }
  if (byte == 127 || byte == 8) {
    keys[0] = Plain(8);
    return 1;
  }
  // Ctrl-@ (Ctrl-2, Ctrl-Space) has a code of its own on the PC.
  if (byte == 0) {
    keys[0] = Extended(kScanCtrlAt);
    return 1;
  }
  int continuation = 0;
  if (decoder->utf8) {
    if (byte >= 0xC2 && byte <= 0xDF) continuation = 1;
    if (byte >= 0xE0 && byte <= 0xEF) continuation = 2;
    if (byte >= 0xF0 && byte <= 0xF4) continuation = 3;
  }
  if (continuation == 0) {
    keys[0] = Plain(byte);  // ASCII, or a byte that starts no UTF-8 character
    return 1;
  }
  decoder->state = kKeyUtf8;
  decoder->utf8Remaining = continuation;
  Hold(decoder, byte, nowMs);
  return 0;
}

int InSequence(KeyDecoder* decoder, uint8_t byte, int64_t nowMs, DeviceKey* keys) {
  // A control or non-ASCII byte can't belong to a sequence: drop the
  // unfinished one, and keep the byte (it may be Enter or a new ESC).
  if (byte < 0x20 || byte >= 0x7F) {
    Reset(decoder);
    return Ground(decoder, byte, nowMs, keys);
  }
  if (decoder->state == kKeyDiscard) {
    decoder->lastByteMs = nowMs;
    if (byte >= 0x40 && byte <= 0x7E) Reset(decoder);
    return 0;
  }
  bool final = IsFinal(*decoder, byte);
  Hold(decoder, byte, nowMs);
  if (final) {
    uint8_t scan = SequenceScan(decoder->pending, decoder->length, decoder->alt ? kKeyAlt : 0);
    Reset(decoder);
    if (scan == 0) return 0;
    keys[0] = Extended(scan);
    return 1;
  }
  if (decoder->length == kKeyMaxSequence) decoder->state = kKeyDiscard;
  return 0;
}

// A byte after a pending ESC that begins no sequence. In the same read the
// two are one key, Alt with the byte: the PC's Alt code of the key that
// carries it, or the byte alone where the PC has none (a shifted
// character, a character beyond ASCII). From a later read, the ESC was the
// Escape key.
int AfterEscape(KeyDecoder* decoder, uint8_t byte, int64_t nowMs, DeviceKey* keys) {
  if (!decoder->escapeThisRead) {
    keys[0] = EscapeKey(*decoder);
    Reset(decoder);
    return 1 + Ground(decoder, byte, nowMs, keys + 1);
  }
  if (byte == kEsc && !decoder->alt) {
    decoder->alt = true;  // Alt-Escape, or Alt with the sequence it begins
    decoder->lastByteMs = nowMs;
    return 0;
  }
  if (decoder->alt) {  // Alt-Escape, then the byte on its own
    keys[0] = EscapeKey(*decoder);
    Reset(decoder);
    return 1 + Ground(decoder, byte, nowMs, keys + 1);
  }
  Reset(decoder);
  uint8_t scan = KeyPcAltScan(byte == 127 ? 8 : byte);
  if (scan == 0) return Ground(decoder, byte, nowMs, keys);
  keys[0] = Extended(scan);
  return 1;
}

int Take(KeyDecoder* decoder, uint8_t byte, int64_t nowMs, DeviceKey* keys) {
  switch (decoder->state) {
    case kKeyGround: return Ground(decoder, byte, nowMs, keys);
    case kKeyEscape:
      if (byte == '[' || byte == 'O') {
        decoder->state = byte == '[' ? kKeyCsi : kKeySs3;
        Hold(decoder, byte, nowMs);
        return 0;
      }
      return AfterEscape(decoder, byte, nowMs, keys);
    case kKeyUtf8:
      if ((byte & 0xC0) != 0x80) {
        int count = PendingAsBytes(decoder, keys);
        return count + Ground(decoder, byte, nowMs, keys + count);
      }
      Hold(decoder, byte, nowMs);
      return --decoder->utf8Remaining == 0 ? DecodeUtf8(decoder, keys) : 0;
    default: return InSequence(decoder, byte, nowMs, keys);
  }
}

}  // namespace

void KeyInit(KeyDecoder* decoder, bool utf8) {
  *decoder = KeyDecoder{};
  decoder->utf8 = utf8;
  Reset(decoder);
}

int KeyFeed(KeyDecoder* decoder, uint8_t byte, int64_t nowMs, DeviceKey* keys) {
  int count = KeyExpire(decoder, nowMs, keys);
  return count + Take(decoder, byte, nowMs, keys + count);
}

void KeyEndOfRead(KeyDecoder* decoder) { decoder->escapeThisRead = false; }

int KeyExpire(KeyDecoder* decoder, int64_t nowMs, DeviceKey* keys) {
  if (decoder->state == kKeyGround || nowMs - decoder->lastByteMs < kKeyEscapeTimeoutMs) return 0;
  return Settle(decoder, keys);
}

int KeyTimeoutMs(const KeyDecoder& decoder, int64_t nowMs) {
  if (decoder.state == kKeyGround) return -1;
  int64_t left = decoder.lastByteMs + kKeyEscapeTimeoutMs - nowMs;
  return left < 0 ? 0 : static_cast<int>(left);
}
