// Feeds the key decoder any bytes with synthetic arrival times.
//
// Compares:
//   - every key with the PC's: a character (scan code 0) or {0x00, a scan
//     code of the PC's: an extended key with or without modifiers, Alt
//     with a character, Shift-Tab or Ctrl-@};
//   - the count of keys: no call yields more than it has room for, nor
//     the whole run more keys than bytes went in;
//   - from the ground state, an ASCII byte other than ESC: one key at once;
//   - the keys of the bytes before the first ESC, up to and with those it
//     settles, with what those bytes give by fuzz_keys_rules.h's own
//     reading of UTF-8 (Expected): each character whole its glyph, each
//     broken one its bytes;
//   - the timeout the decoder asks for whenever something is pending:
//     expiring then settles it, expiring earlier does nothing, so nothing
//     stays pending for ever.
// Leaves alone (ComparedPrefix, unit-tested): the keys' values from the
// first ESC on, which begins escape sequences and Alt with a key; those
// keys are still checked to be the PC's.
//
// Input: a flags byte (bit 0: UTF-8 input), then pairs of a gap byte and an
// input byte. The gap's low 7 bits are the milliseconds since the previous
// byte, so quiet spells fall either side of the ESC timeout; bytes with no
// gap between them come in one read. Its high bit makes the caller check
// for expiry halfway through the gap, as the terminal's read loop does
// when its wait times out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "device.h"
#include "fuzz_keys_rules.h"
#include "keys.h"

namespace {

[[noreturn]] void Fail(const char* what, int64_t nowMs) {
  std::fprintf(stderr, "key decoder check failed: %s (at %lld ms)\n", what, static_cast<long long>(nowMs));
  std::abort();
}

// Whether scan is the code of an extended key: a key of the PC's table with
// any modifiers, Alt with a character, Shift-Tab or Ctrl-@. Worked out
// once, from the table itself.
bool KnownScan(uint8_t scan) {
  static const std::array<bool, 256> kKnown = [] {
    static constexpr uint8_t kPlain[] = {kScanF1,     kScanF1 + 1, kScanF1 + 2, kScanF1 + 3, kScanF1 + 4, kScanF1 + 5,
                                         kScanF1 + 6, kScanF1 + 7, kScanF1 + 8, kScanF1 + 9, kScanHome,   kScanUp,
                                         kScanPageUp, kScanLeft,   kScanRight,  kScanEnd,    kScanDown,   kScanPageDown,
                                         kScanInsert, kScanDelete, kScanF11,    kScanF12,    kScanKeypad5};
    std::array<bool, 256> known = {};
    known[kScanShiftTab] = known[kScanCtrlAt] = true;
    for (uint8_t plain : kPlain)
      for (int modifiers = 0; modifiers <= (kKeyShift | kKeyAlt | kKeyCtrl); ++modifiers)
        known[KeyPcScan(plain, modifiers)] = true;
    for (int character = 1; character < 256; ++character) known[KeyPcAltScan(static_cast<uint8_t>(character))] = true;
    known[0] = false;  // no Alt code
    return known;
  }();
  return kKnown[scan];
}

struct Run {
  KeyDecoder decoder;
  long bytesIn;
  long keysOut;
  bool recording;  // the keys go to `keys`, until the first ESC is fed
  std::vector<DeviceKey> keys;
};

void CheckKeys(Run* run, const DeviceKey* keys, int count, int64_t nowMs) {
  if (count < 0 || count > kKeyMaxOut) Fail("key count out of range", nowMs);
  run->keysOut += count;
  if (run->keysOut > run->bytesIn) Fail("more keys than bytes", nowMs);
  if (run->recording) run->keys.insert(run->keys.end(), keys, keys + count);
  for (int i = 0; i < count; ++i) {
    if (keys[i].scanCode == 0) continue;
    if (keys[i].charCode != 0x00 || !KnownScan(keys[i].scanCode)) Fail("unknown extended key", nowMs);
  }
}

bool Idle(const KeyDecoder& decoder) { return decoder.state == kKeyGround && decoder.length == 0; }

// Works on a copy, so the run itself goes on undisturbed.
void CheckTimeout(const KeyDecoder& decoder, int64_t nowMs) {
  int wait = KeyTimeoutMs(decoder, nowMs);
  if (Idle(decoder)) {
    if (wait != -1) Fail("a timeout asked for with nothing pending", nowMs);
    return;
  }
  if (wait < 0 || wait > kKeyEscapeTimeoutMs) Fail("pending without a sane timeout", nowMs);
  DeviceKey keys[kKeyMaxOut];
  if (wait > 0) {
    KeyDecoder early = decoder;
    if (KeyExpire(&early, nowMs + wait - 1, keys) != 0 || early.state != decoder.state)
      Fail("expired before its timeout", nowMs);
  }
  KeyDecoder due = decoder;
  int count = KeyExpire(&due, nowMs + wait, keys);
  if (count < 0 || count > kKeyMaxOut) Fail("key count out of range at expiry", nowMs);
  if (!Idle(due)) Fail("still pending after the timeout", nowMs);
}

void Feed(Run* run, uint8_t byte, int64_t nowMs) {
  bool wasIdle = Idle(run->decoder);
  DeviceKey keys[kKeyMaxOut];
  ++run->bytesIn;
  int count = KeyFeed(&run->decoder, byte, nowMs, keys);
  CheckKeys(run, keys, count, nowMs);
  if (wasIdle && byte < 0x80 && byte != 0x1B) {
    DeviceKey expected = byte == 0 ? DeviceKey{0, kScanCtrlAt} : DeviceKey{byte == 127 ? uint8_t{8} : byte, 0};
    if (count != 1 || keys[0].charCode != expected.charCode || keys[0].scanCode != expected.scanCode)
      Fail("ASCII byte not one key", nowMs);
  }
  CheckTimeout(run->decoder, nowMs);
}

void Expire(Run* run, int64_t nowMs) {
  DeviceKey keys[kKeyMaxOut];
  CheckKeys(run, keys, KeyExpire(&run->decoder, nowMs, keys), nowMs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool utf8 = (data[0] & 1) != 0;
  std::vector<fuzz_keys::Arrival> input;
  std::vector<bool> expiresMidway;
  for (size_t i = 1; i + 1 < size; i += 2) {
    input.push_back(fuzz_keys::Arrival{data[i] & 0x7F, data[i + 1]});
    expiresMidway.push_back((data[i] & 0x80) != 0);
  }
  size_t compared = fuzz_keys::ComparedPrefix(input);
  Run run{};
  run.recording = true;
  KeyInit(&run.decoder, utf8);
  if (!Idle(run.decoder)) Fail("pending after KeyInit", 0);
  int64_t nowMs = 1000;  // any monotonic start
  for (size_t i = 0; i < input.size(); ++i) {
    int gap = input[i].gapMs;
    // A byte after a gap comes in a read of its own.
    if (gap > 0) KeyEndOfRead(&run.decoder);
    if (expiresMidway[i]) Expire(&run, nowMs + gap / 2);
    nowMs += gap;
    Feed(&run, input[i].byte, nowMs);
    if (i == compared) run.recording = false;
  }
  // After a quiet spell nothing may be left.
  Expire(&run, nowMs + kKeyEscapeTimeoutMs);
  if (!Idle(run.decoder)) Fail("pending after the final timeout", nowMs);
  std::vector<DeviceKey> expected = fuzz_keys::Expected(input, compared, utf8);
  bool same = expected.size() == run.keys.size();
  for (size_t k = 0; same && k < expected.size(); ++k)
    same = expected[k].charCode == run.keys[k].charCode && expected[k].scanCode == run.keys[k].scanCode;
  if (!same) Fail("keys before the first ESC not those of the bytes", nowMs);
  return 0;
}
