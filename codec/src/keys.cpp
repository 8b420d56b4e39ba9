// The key decoder: a small state machine over escape sequences and UTF-8.
#include "keys.h"

#include <cassert>

#include "glyphs.h"
#include "key_sequences.h"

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
    uint8_t scan = KeySequenceScan(decoder->pending, decoder->length, decoder->alt ? kKeyAlt : 0);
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
