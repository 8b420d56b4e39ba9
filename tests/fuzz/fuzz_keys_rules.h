// The key decoder's fuzz target's account of what bytes without an ESC
// give: its own reading of UTF-8, made apart from the decoder's, which the
// target compares the decoder's keys with; and where that comparison stops.
// Here rather than in the target, so that each rule has a unit test of its
// own (fuzz_rules_test).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "device.h"
#include "glyphs.h"
#include "keys.h"

namespace fuzz_keys {

// One byte of the input and the milliseconds of quiet before it.
struct Arrival {
  int gapMs;
  uint8_t byte;
};

// Where the comparison with Expected stops: at the first ESC, with which
// escape sequences and Alt begin, whose keys the target checks otherwise
// (each a known extended key); the whole input where there is none.
inline size_t ComparedPrefix(const std::vector<Arrival>& input) {
  for (size_t i = 0; i < input.size(); ++i)
    if (input[i].byte == 0x1B) return i;
  return input.size();
}

// The bytes a UTF-8 character that starts with lead takes in all, RFC
// 3629's lead bytes C2-F4; 1 for any other byte.
inline int Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// The keys that the first `count` arrivals give, none of them an ESC, once
// input is quiet after them:
//   - Backspace (DEL or BS) is 8, NUL is Ctrl-@ {0, kScanCtrlAt}, any
//     other byte outside a UTF-8 character itself;
//   - with UTF-8, a character whole within the timeout is one key: its
//     code page 437 byte, or kKeyNoGlyph where 437 has no glyph for it;
//     one broken (cut by a byte that continues nothing, by the end of
//     input or by a quiet spell of the timeout), over-long, a surrogate or
//     beyond U+10FFFF gives each of its bytes as itself, and the byte that
//     cut it counts afresh.
inline std::vector<DeviceKey> Expected(const std::vector<Arrival>& input, size_t count, bool utf8) {
  std::vector<DeviceKey> keys;
  std::vector<uint8_t> character;
  auto asBytes = [&] {
    for (uint8_t byte : character) keys.push_back(DeviceKey{byte, 0});
    character.clear();
  };
  for (size_t i = 0; i < count; ++i) {
    uint8_t byte = input[i].byte;
    if (!character.empty() && (input[i].gapMs >= kKeyEscapeTimeoutMs || (byte & 0xC0) != 0x80)) asBytes();
    if (!character.empty()) {
      character.push_back(byte);
      if (static_cast<int>(character.size()) < Utf8Length(character[0])) continue;
      uint32_t code = character[0] & (0xFF >> (character.size() + 1));
      for (size_t k = 1; k < character.size(); ++k) code = code << 6 | (character[k] & 0x3F);
      static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
      if (code < kSmallest[character.size()] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        asBytes();
        continue;
      }
      int glyph = GlyphFromCodePoint(code);
      keys.push_back(DeviceKey{glyph < 0 ? kKeyNoGlyph : static_cast<uint8_t>(glyph), 0});
      character.clear();
    } else if (byte == 127 || byte == 8) {
      keys.push_back(DeviceKey{8, 0});
    } else if (byte == 0) {
      keys.push_back(DeviceKey{0, kScanCtrlAt});
    } else if (utf8 && Utf8Length(byte) > 1) {
      character.push_back(byte);
    } else {
      keys.push_back(DeviceKey{byte, 0});
    }
  }
  asBytes();
  return keys;
}

}  // namespace fuzz_keys
