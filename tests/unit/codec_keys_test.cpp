// The key decoder: bytes in, keys out, with time passed in by the test.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "keys.h"

namespace {

// A key as the tests compare it: a character key has its code in charCode and 0 in scanCode, an
// extended key has 0 in charCode and its scan code in scanCode. So Ctrl-@ is {0, 0x03}, while the
// control character 3 would be {3, 0}.
struct Key {
  int charCode;
  int scanCode;
  // Comparing whole vectors with EXPECT_EQ needs this; both fields must match, so a key with the
  // right scan code but a stray character code fails.
  bool operator==(const Key&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Key;
// without it a failed comparison would show raw bytes instead of the two codes.
void PrintTo(const Key& key, std::ostream* os) {
  *os << "{" << key.charCode << ", 0x" << std::hex << key.scanCode << "}";
}

Key Ext(int scan) { return {0, scan}; }
Key Ch(int code) { return {code, 0}; }

// Feeds bytes, all at time nowMs, and collects the keys that come out.
void Feed(KeyDecoder* decoder, const std::string& bytes, int64_t nowMs, std::vector<Key>* keys) {
  // Reading the bytes as unsigned keeps 0xC3 at 195 where plain char may be signed and give -61.
  // The loop goes by the string's length, so an embedded NUL is fed like any other byte.
  for (unsigned char byte : bytes) {
    DeviceKey out[kKeyMaxOut];
    int count = KeyFeed(decoder, byte, nowMs, out);
    // One byte can release several keys: 'z' after "\xe2\x95" gives 0xE2, 0x95 and 'z'. The count
    // is checked before out is read. A failed ASSERT returns from Feed alone, so the calling test
    // carries on with the keys gathered so far.
    ASSERT_LE(count, kKeyMaxOut);
    for (int i = 0; i < count; ++i) keys->push_back({out[i].charCode, out[i].scanCode});
  }
}

// Tells the decoder that the time is nowMs without giving it a byte. Keys are appended to the same
// vector Feed fills, so a test sees one list in order of delivery, and calling this with nothing
// pending must add nothing.
void Expire(KeyDecoder* decoder, int64_t nowMs, std::vector<Key>* keys) {
  DeviceKey out[kKeyMaxOut];
  int count = KeyExpire(decoder, nowMs, out);
  for (int i = 0; i < count; ++i) keys->push_back({out[i].charCode, out[i].scanCode});
}

// Decodes a burst of bytes, all in one read, then lets the input go quiet.
std::vector<Key> Decode(const std::string& bytes, bool utf8 = true) {
  KeyDecoder decoder;
  KeyInit(&decoder, utf8);
  std::vector<Key> keys;
  Feed(&decoder, bytes, 1000, &keys);
  // The read has to be closed before time runs out on it, as in a real input loop: bytes fed
  // before this call count as arriving together, which is what makes ESC and 'q' Alt-Q.
  KeyEndOfRead(&decoder);
  // Exactly the timeout after the last byte is already late enough to settle what is pending; one
  // millisecond less is not.
  Expire(&decoder, 1000 + kKeyEscapeTimeoutMs, &keys);
  // Comparing keys alone would miss a decoder that still holds bytes, since those would only show
  // in later input. It is an EXPECT because a fatal ASSERT cannot be used in a function that
  // returns a value.
  EXPECT_EQ(decoder.state, kKeyGround) << "something left pending";
  return keys;
}

struct Case {
  const char* name;
  // A std::string, not a C string, so that a row can hold a NUL byte; such a row must give the
  // length itself.
  std::string bytes;
  // Empty where the whole input is to vanish without a key.
  std::vector<Key> keys;
};

// Two tests run these rows, one whole and one cut in two, so a new row must hold for both. A
// modifier parameter is 1 plus Shift 1, Alt 2, Ctrl 4 and Meta 8: in "1;7A" 7 is 1+2+4, Alt and
// Ctrl, and Alt wins with 0x98. Literals are broken after \x1b where a hex digit follows, since
// "\x1bA" would be read as one longer escape.
const Case kCases[] = {
    {"plain letters", "aZ1 ~", {Ch('a'), Ch('Z'), Ch('1'), Ch(' '), Ch('~')}},
    {"Enter is 13, LF stays 10", "\r\n", {Ch(13), Ch(10)}},
    {"DEL and BS are Backspace", "\x7f\b", {Ch(8), Ch(8)}},
    {"other controls as they are", "\x01\t\x1a", {Ch(1), Ch(9), Ch(26)}},
    {"NUL is Ctrl-@, a key of its own", std::string("\0", 1), {Ext(0x03)}},
    {"xterm cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D", {Ext(0x48), Ext(0x50), Ext(0x4D), Ext(0x4B)}},
    {"application-mode cursor keys", "\x1bOA\x1bOB\x1bOC\x1bOD", {Ext(0x48), Ext(0x50), Ext(0x4D), Ext(0x4B)}},
    {"xterm Home and End", "\x1b[H\x1b[F\x1bOH\x1bOF", {Ext(0x47), Ext(0x4F), Ext(0x47), Ext(0x4F)}},
    {"VT220 editing keys",
     "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
     {Ext(0x47), Ext(0x52), Ext(0x53), Ext(0x4F), Ext(0x49), Ext(0x51)}},
    {"rxvt Home and End", "\x1b[7~\x1b[8~", {Ext(0x47), Ext(0x4F)}},
    {"F1-F4 as SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {Ext(0x3B), Ext(0x3C), Ext(0x3D), Ext(0x3E)}},
    {"F1-F5 numbered",
     "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
     {Ext(0x3B), Ext(0x3C), Ext(0x3D), Ext(0x3E), Ext(0x3F)}},
    {"F6-F12",
     "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {Ext(0x40), Ext(0x41), Ext(0x42), Ext(0x43), Ext(0x44), Ext(0x85), Ext(0x86)}},
    {"Linux console F1-F5",
     "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
     {Ext(0x3B), Ext(0x3C), Ext(0x3D), Ext(0x3E), Ext(0x3F)}},
    {"Shift-Tab", "\x1b[Z", {Ext(0x0F)}},
    {"keypad 5 with Num Lock off: xterm, st, kitty, the Linux console",
     "\x1b[E\x1bOE\x1b[G",
     {Ext(0x4C), Ext(0x4C), Ext(0x4C)}},
    {"keypad 5 with modifiers: Ctrl its own code, Shift and Alt none",
     "\x1b[1;5E\x1bO5E\x1b[1;5G\x1b[1;2E\x1b[1;3E\x1b\x1b[E",
     {Ext(0x8F), Ext(0x8F), Ext(0x8F), Ext(0x4C), Ext(0x4C), Ext(0x4C)}},
    {"unknown sequences swallowed whole",
     "\x1b[99~\x1b[?1;2c\x1b[[F\x1b[9A\x1bOx\x1bOG\x1b[2E\x1b[1;2;3A\x1b[1:5A\x1b[>1;5A-",
     {Ch('-')}},
    {"over-long sequence swallowed to its end", "\x1b[" + std::string(40, '1') + "~x", {Ch('x')}},
    {"control byte inside a sequence is kept", "\x1b[1\r", {Ch(13)}},
    {"ESC inside a sequence starts a new one", "\x1b[1\x1b[A", {Ext(0x48)}},
    {"lone ESC after quiet", "\x1b", {Ch(27)}},
    {"unfinished sequence dropped after quiet", "\x1b[1;5", {}},
    {"UTF-8 to code page 437",
     "\xc3\xa9\xc3\x87\xe2\x95\x94\xe2\x98\xba\xce\xb1\xc2\xa0",
     {Ch(0x82), Ch(0x80), Ch(0xC9), Ch(1), Ch(0xE0), Ch(0xFF)}},
    {"UTF-8 without a 437 glyph is still a key",
     "\xe2\x82\xac\xe4\xb8\xad\xf0\x9f\x98\x80x",
     {Ch(kKeyNoGlyph), Ch(kKeyNoGlyph), Ch(kKeyNoGlyph), Ch('x')}},
    {"invalid bytes as they are", "\xff\xc0\x80\xfe", {Ch(0xFF), Ch(0xC0), Ch(0x80), Ch(0xFE)}},
    {"broken UTF-8 gives its bytes", "\xe2\x95z", {Ch(0xE2), Ch(0x95), Ch('z')}},
    {"overlong and surrogate UTF-8 give bytes",
     "\xe0\x80\xa0\xed\xa0\x80",
     {Ch(0xE0), Ch(0x80), Ch(0xA0), Ch(0xED), Ch(0xA0), Ch(0x80)}},
    {"unfinished UTF-8 after quiet gives its bytes", "\xe2\x95", {Ch(0xE2), Ch(0x95)}},
    // A lead byte continues nothing: it cuts the character before it and
    // starts its own.
    {"a lead byte after a lead byte", "\xc3\xc3\xa9", {Ch(0xC3), Ch(0x82)}},
    {"a lead byte inside three bytes", "\xe2\x95\xe2\x95\x94", {Ch(0xE2), Ch(0x95), Ch(0xC9)}},
    {"a four-byte lead after a two-byte one", "\xc3\xf0\x9f\x98\x80", {Ch(0xC3), Ch(kKeyNoGlyph)}},
    {"a lone continuation, then a character", "\xa9\xc3\xa9", {Ch(0xA9), Ch(0x82)}},
    {"beyond U+10FFFF gives bytes", "\xf4\x90\x80\x80", {Ch(0xF4), Ch(0x90), Ch(0x80), Ch(0x80)}},
    // Modified keys: each the PC's code for the combination (BIOS keyboard
    // tables), or the key itself where the PC has none.
    {"xterm Shift-, Ctrl-, Alt- F1-F4",
     "\x1b[1;2P\x1b[1;5Q\x1b[1;3R\x1b[1;5S",
     {Ext(0x54), Ext(0x5F), Ext(0x6A), Ext(0x61)}},
    {"xterm modified numbered keys",
     "\x1b[15;2~\x1b[24;5~\x1b[21;3~\x1b[23;2~\x1b[17;5~",
     {Ext(0x58), Ext(0x8A), Ext(0x71), Ext(0x87), Ext(0x63)}},
    {"xterm Ctrl- and Alt- arrows",
     "\x1b[1;5A\x1b[1;3B\x1b[1;5C\x1b[1;3D",
     {Ext(0x8D), Ext(0xA0), Ext(0x74), Ext(0x9B)}},
    {"xterm Ctrl- and Alt- Home and End",
     "\x1b[1;5H\x1b[1;5F\x1b[1;3H\x1b[1;3F",
     {Ext(0x77), Ext(0x75), Ext(0x97), Ext(0x9F)}},
    {"xterm Ctrl- and Alt- paging and editing keys",
     "\x1b[6;5~\x1b[6;3~\x1b[5;5~\x1b[5;3~\x1b[2;5~\x1b[3;3~",
     {Ext(0x76), Ext(0xA1), Ext(0x84), Ext(0x99), Ext(0x92), Ext(0xA3)}},
    {"without a PC code of its own, the key itself", "\x1b[1;2A\x1b[6;2~\x1b[1;2H", {Ext(0x48), Ext(0x51), Ext(0x47)}},
    {"Alt before Ctrl before Shift; Meta is not the PC's",
     "\x1b[1;7A\x1b[1;6P\x1b[1;9A\x1b[1;13P\x1b[1;1A",
     {Ext(0x98), Ext(0x5E), Ext(0x48), Ext(0x5E), Ext(0x48)}},
    {"SS3 with a modifier", "\x1bO5P\x1bO2Q\x1bO1;3R", {Ext(0x5E), Ext(0x55), Ext(0x6A)}},
    {"rxvt modified function keys",
     "\x1b[11^\x1b[23$\x1b[24^\x1b[28^\x1b[23@",
     {Ext(0x5E), Ext(0x87), Ext(0x8A), Ext(0x62), Ext(0x89)}},
    {"Shift-F3 to Shift-F10 as F13-F20 (rxvt, the Linux console)",
     "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
     {Ext(0x56), Ext(0x57), Ext(0x58), Ext(0x59), Ext(0x5A), Ext(0x5B), Ext(0x5C), Ext(0x5D)}},
    {"rxvt modified editing keys",
     "\x1b[6^\x1b[7^\x1b[8@\x1b[3$\x1b[2^\x1b[5@",
     {Ext(0x76), Ext(0x77), Ext(0x75), Ext(0x53), Ext(0x92), Ext(0x84)}},
    {"rxvt Ctrl- and Shift- arrows", "\x1bOa\x1bOd\x1b[b\x1b[c", {Ext(0x8D), Ext(0x73), Ext(0x50), Ext(0x4D)}},
    {"rxvt Alt as an ESC before the key",
     "\x1b\x1b[A\x1b\x1b[6~\x1b\x1b[11~\x1b\x1bOd\x1b\x1b[6^",
     {Ext(0x98), Ext(0xA1), Ext(0x68), Ext(0x9B), Ext(0xA1)}},
    // Alt with a character: ESC and the character in one read.
    {"Alt with letters and digits",
     "\x1bq\x1bQ\x1bn\x1b"
     "1\x1b"
     "0",
     {Ext(0x10), Ext(0x10), Ext(0x31), Ext(0x78), Ext(0x81)}},
    {"Alt with shifted letters at both ends of the alphabet, and before them",
     "\x1b"
     "A\x1bZ\x1b"
     "a\x1bz\x1b@",
     {Ext(0x1E), Ext(0x2C), Ext(0x1E), Ext(0x2C), Ch('@')}},
    {"Alt with Enter, Backspace, Tab and Escape",
     "\x1b\r\x1b\x7f\x1b\t\x1b\x1b",
     {Ext(0x1C), Ext(0x0E), Ext(0xA5), Ext(0x01)}},
    {"Alt-Escape, then a key", "\x1b\x1bx", {Ext(0x01), Ch('x')}},
    {"Alt without a PC code: the character alone", "\x1b!\x1b\xc3\xa9\x1b\x01", {Ch('!'), Ch(0x82), Ch(1)}},
};

TEST(TerminalKeys, DecodesTheTable) {
  for (const Case& c : kCases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
}

// The same two bytes \xc3\xa9 that make the single key 0x82 in UTF-8 mode come out here as two
// keys, with nothing held back to wait for a continuation.
TEST(TerminalKeys, WithoutUtf8HighBytesAreThemselves) {
  EXPECT_EQ(Decode("\xc3\xa9\xff", false), (std::vector<Key>{Ch(0xC3), Ch(0xA9), Ch(0xFF)}));
}

// Every sequence of the table split in two reads at every point, the second
// within the timeout, decodes the same as in one piece; but for a split
// just after an ESC that a character follows, which is Alt only in one read.
TEST(TerminalKeys, SplitSequencesDecodeAsWhole) {
  for (const Case& c : kCases) {
    // Both parts hold at least one byte, so rows of a single byte are not split at all.
    for (size_t split = 1; split < c.bytes.size(); ++split) {
      // "\x1bq" cut after the ESC is Escape and then 'q', not Alt-Q, so the row's keys would not
      // apply. Before '[' or 'O' the cut is kept, because there the ESC must go on waiting for its
      // sequence.
      if (c.bytes[split - 1] == '\x1b' && c.bytes[split] != '[' && c.bytes[split] != 'O') continue;
      KeyDecoder decoder;
      KeyInit(&decoder, true);
      std::vector<Key> keys;
      Feed(&decoder, c.bytes.substr(0, split), 1000, &keys);
      KeyEndOfRead(&decoder);
      // One millisecond before the timeout nothing may be released: a decoder that gave up early
      // would add an Escape or loose bytes here and fail the comparison.
      Expire(&decoder, 1000 + kKeyEscapeTimeoutMs - 1, &keys);
      Feed(&decoder, c.bytes.substr(split), 1000 + kKeyEscapeTimeoutMs - 1, &keys);
      KeyEndOfRead(&decoder);
      // Late enough for the second part as well: with a timeout of 30 it was fed at 1029 and
      // settles at 1059, and this is 1090.
      Expire(&decoder, 1000 + 3 * kKeyEscapeTimeoutMs, &keys);
      EXPECT_EQ(keys, c.keys) << c.name << " split at " << split;
    }
  }
}

// ESC at the end of one read and a character at the start of the next, or
// two ESCs in two reads: the Escape key, then the next, however soon.
TEST(TerminalKeys, AltNeedsTheSameRead) {
  struct {
    std::string first, second;
    std::vector<Key> keys;
  } cases[] = {
      {"\x1b", "q", {Ch(27), Ch('q')}},
      {"x\x1b", "\x1b", {Ch('x'), Ch(27), Ch(27)}},
      {"\x1b\x1b", "q", {Ext(0x01), Ch('q')}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    KeyInit(&decoder, true);
    std::vector<Key> keys;
    Feed(&decoder, c.first, 0, &keys);
    // This call alone separates the reads. The next bytes come 1 ms later, well within the
    // timeout, so without it "\x1b" and "q" would join into Alt-Q.
    KeyEndOfRead(&decoder);
    Feed(&decoder, c.second, 1, &keys);
    KeyEndOfRead(&decoder);
    // Counted from the second read, at time 1; the case that ends in an ESC delivers its last key
    // only here.
    Expire(&decoder, 1 + kKeyEscapeTimeoutMs, &keys);
    EXPECT_EQ(keys, c.keys) << c.first << " | " << c.second;
  }
}

TEST(TerminalKeys, LoneEscapeWaitsForQuiet) {
  KeyDecoder decoder;
  KeyInit(&decoder, true);
  std::vector<Key> keys;
  EXPECT_EQ(KeyTimeoutMs(decoder, 0), -1);  // nothing pending: wait for ever
  Feed(&decoder, "\x1b", 100, &keys);
  EXPECT_EQ(KeyTimeoutMs(decoder, 100), kKeyEscapeTimeoutMs);
  // The wait shrinks as time passes: fed at 100 with a timeout of 30, the ESC is due at 130, so 1
  // ms is left at 129. The plain numbers in this test tie it to that timeout and must change with
  // it.
  EXPECT_EQ(KeyTimeoutMs(decoder, 129), 1);
  Expire(&decoder, 129, &keys);
  EXPECT_TRUE(keys.empty()) << "29 ms is not yet quiet";
  Expire(&decoder, 130, &keys);
  EXPECT_EQ(keys, std::vector<Key>{Ch(27)});
  // The expiry at 130 must also have cleared the pending ESC, or this later one would deliver it
  // again.
  Expire(&decoder, 500, &keys);
  EXPECT_EQ(keys.size(), 1u) << "delivered once";
}

TEST(TerminalKeys, LateRestOfSequenceIsPlainInput) {
  // The '[' came after the quiet interval: the ESC was a key of its own.
  KeyDecoder decoder;
  KeyInit(&decoder, true);
  std::vector<Key> keys;
  Feed(&decoder, "\x1b", 0, &keys);
  // No Expire comes between the two feeds, so KeyFeed itself must notice from its time argument
  // that the ESC is overdue and release it before it takes the '['.
  Feed(&decoder, "[A", kKeyEscapeTimeoutMs + 1, &keys);
  EXPECT_EQ(keys, (std::vector<Key>{Ch(27), Ch('['), Ch('A')}));
}

TEST(TerminalKeys, EndlessParametersNeverGrowPending) {
  KeyDecoder decoder;
  KeyInit(&decoder, true);
  std::vector<Key> keys;
  Feed(&decoder, "\x1b[" + std::string(10000, ';'), 0, &keys);
  EXPECT_LE(decoder.length, kKeyMaxSequence);
  // Still waiting, not -1: running out of room must not end the sequence, or the parameters that
  // follow would come out as typed semicolons.
  EXPECT_GE(KeyTimeoutMs(decoder, 0), 0);
  // The unfinished sequence is dropped without a key. Were it still open, the 'a' fed next would
  // be taken as its final byte and lost.
  Expire(&decoder, kKeyEscapeTimeoutMs, &keys);
  Feed(&decoder, "a", kKeyEscapeTimeoutMs, &keys);
  EXPECT_EQ(keys, std::vector<Key>{Ch('a')});
}

// Every scan code an extended key may have: those of the PC's table for
// each key and modifiers, Alt with each character, Shift-Tab and Ctrl-@.
std::set<int> PcScanCodes() {
  const int kPlain[] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x47,
                        0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x85, 0x86};
  std::set<int> scans = {kScanShiftTab, kScanCtrlAt};
  for (int scan : kPlain)
    for (int modifiers = 0; modifiers < 8; ++modifiers) scans.insert(KeyPcScan(static_cast<uint8_t>(scan), modifiers));
  // A result of 0 means the character has no Alt code and is left out. Several characters may
  // share a code, as 'q' and 'Q' share 0x10, and the set keeps one.
  for (int character = 1; character < 256; ++character)
    if (uint8_t scan = KeyPcAltScan(static_cast<uint8_t>(character))) scans.insert(scan);
  return scans;
}

// Any byte stream: few keys per byte, extended keys only with a known scan
// code, the pending part bounded, and nothing pending once input is quiet.
TEST(TerminalKeys, RandomInputStaysBoundedAndSettles) {
  const std::set<int> kScans = PcScanCodes();
  // Bytes that build escape sequences and UTF-8 characters, since evenly random bytes would seldom
  // get far into either.
  const std::string kAlphabet = "\x1b[O;0123456789~^$@ABCDHFPQRSZazq\r\x7f\xc3\xa9\xe2\x95\x94\xff";
  // The fixed seed gives the same stream on every run, so a failure can be repeated. Both modes
  // draw from this one generator, so the second sees different bytes from the first.
  std::mt19937 random(437);
  for (bool utf8 : {true, false}) {
    KeyDecoder decoder;
    KeyInit(&decoder, utf8);
    int64_t now = 0;
    for (int i = 0; i < 200000; ++i) {
      // Two bytes in three come from the alphabet on average, the rest from all 256 values.
      uint8_t byte =
          random() % 3 ? static_cast<uint8_t>(kAlphabet[random() % kAlphabet.size()]) : static_cast<uint8_t>(random());
      // Time stands still for about seven bytes in eight and otherwise moves by 0 to 59 ms, which
      // falls on both sides of the timeout. It never runs backwards.
      now += random() % 8 == 0 ? static_cast<int64_t>(random() % 60) : 0;
      DeviceKey keys[kKeyMaxOut];
      int count = KeyFeed(&decoder, byte, now, keys);
      // Reads end at random, after one byte in four on average, so an ESC meets its next byte both
      // within a read and across two.
      if (random() % 4 == 0) KeyEndOfRead(&decoder);
      ASSERT_GE(count, 0);
      ASSERT_LE(count, kKeyMaxOut);
      for (int k = 0; k < count; ++k) {
        // Character keys carry a code other than 0 and are not looked up; only the extended ones
        // must be in the set.
        if (keys[k].charCode == 0 && keys[k].scanCode != 0) {
          ASSERT_TRUE(kScans.count(keys[k].scanCode)) << int(keys[k].scanCode);
        }
      }
      ASSERT_LE(decoder.length, kKeyMaxSequence);
      int wait = KeyTimeoutMs(decoder, now);
      // Only the upper end is checked, because -1 is a proper answer when nothing is pending.
      ASSERT_LE(wait, kKeyEscapeTimeoutMs);
      if (random() % 50 == 0) {
        // The last byte came no later than now, so a full timeout after it must settle whatever
        // the stream left open, in any state. The keys released are not examined; what counts is
        // that the decoder is back at rest.
        KeyExpire(&decoder, now + kKeyEscapeTimeoutMs, keys);
        ASSERT_EQ(decoder.state, kKeyGround);
        ASSERT_EQ(KeyTimeoutMs(decoder, now), -1);
      }
    }
  }
}

}  // namespace
