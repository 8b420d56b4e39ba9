// The code page 437 glyph table: every byte drawable, no control sent.
#include <gtest/gtest.h>

#include "glyphs.h"

namespace {

// Decodes the UTF-8 that GlyphUtf8 writes.
uint32_t DecodeUtf8(const char* bytes, int length) {
  // The step through unsigned char keeps a byte above 0x7F at 128 to 255 where plain char is
  // signed; otherwise it would be sign-extended.
  auto b = [&](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  if (length == 1) return b(0);
  if (length == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  // Any length but 1 and 2 is read as three bytes, so the caller has to check the length first. E2
  // 95 94 gives 0x2000 | 0x540 | 0x14 = 0x2554, the '╔'.
  return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

TEST(TerminalGlyphs, ControlRangeHasItsSymbols) {
  // The position in the string is the byte, so the order matters. The first symbol is a space
  // because byte 0 draws blank.
  const char32_t kSymbols[] = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  for (int byte = 0; byte < 32; ++byte) EXPECT_EQ(GlyphCodePoint(byte), kSymbols[byte]) << "byte " << byte;
  EXPECT_EQ(GlyphCodePoint(127), U'⌂');
  EXPECT_EQ(GlyphCodePoint(32), U' ');
}

TEST(TerminalGlyphs, SampleOfTheUpperHalf) {
  struct {
    int byte;
    char32_t glyph;
  } samples[] = {{0x80, U'Ç'}, {0x9B, U'¢'}, {0xA8, U'¿'}, {0xB0, U'░'},     {0xB3, U'│'}, {0xC4, U'─'},
                 {0xC9, U'╔'}, {0xDB, U'█'}, {0xE0, U'α'}, {0xE1, U'ß'},     {0xE3, U'π'}, {0xF1, U'±'},
                 {0xFB, U'√'}, {0xFD, U'²'}, {0xFE, U'■'}, {0xFF, U'\u00A0'}};
  for (auto s : samples) EXPECT_EQ(GlyphCodePoint(s.byte), s.glyph) << "byte " << s.byte;
}

TEST(TerminalGlyphs, EveryByteIsDrawnWithoutControlsAndMapsBack) {
  for (int byte = 0; byte < 256; ++byte) {
    uint32_t code = GlyphCodePoint(byte);
    // No C0, DEL or C1 code point: nothing a terminal would act on.
    EXPECT_TRUE(code >= 0xA0 || (code >= 0x20 && code < 0x7F)) << "byte " << byte;
    char utf8[4];
    int length = GlyphUtf8(byte, utf8);
    // Fatal, unlike the checks around it, because DecodeUtf8 reads as many bytes as the length
    // tells it to.
    ASSERT_GE(length, 1);
    ASSERT_LE(length, 3);
    EXPECT_EQ(DecodeUtf8(utf8, length), code) << "byte " << byte;
    char ascii = GlyphAscii(byte);
    EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7F) << "byte " << byte;
    if (byte >= 32 && byte < 127) {
      EXPECT_EQ(ascii, byte);
    }
    // Byte 0 draws as a space too, and a space maps back to 32, so byte 0 cannot make the round
    // trip.
    if (byte != 0) {
      EXPECT_EQ(GlyphFromCodePoint(code), byte) << "byte " << byte;
    }
  }
  EXPECT_EQ(GlyphFromCodePoint(U' '), ' ') << "the space keeps the blank glyph";
  // Neither the euro sign nor U+1F600 is in the table; -1 cannot be mistaken for a byte.
  EXPECT_EQ(GlyphFromCodePoint(U'€'), -1);
  EXPECT_EQ(GlyphFromCodePoint(0x1F600), -1);
}

// The locale's codeset decides UTF-8 or ASCII glyphs; the first variable
// set wins, as setlocale would have it.
TEST(GlyphLocale, NamesUtf8ByTheFirstVariableSet) {
  // The first variable that is neither null nor empty decides alone: "C" in lcAll gives false
  // though both others name UTF-8. The codeset has to match as a whole, so "UTF-8x" fails, while
  // case, a missing hyphen and a modifier such as "@euro" make no difference.
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "en_GB.utf8", true},
      {nullptr, nullptr, "de_DE.Utf-8@euro", true},
      {nullptr, nullptr, "en_US", false},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, "en_US.ISO-8859-1", false},
      {nullptr, nullptr, "en_US.UTF-16", false},
      {nullptr, nullptr, "en_US.UTF-8x", false},
      {nullptr, nullptr, "en_US.", false},
      {nullptr, "C.UTF-8", "C", true},
      {nullptr, "C", "C.UTF-8", false},
      {"C", "C.UTF-8", "C.UTF-8", false},
      {"", "", "C.UTF-8", true},  // empty counts as unset
      {"C.UTF-8", "C", nullptr, true},
  };
  // The message puts "-" for a null, since streaming a null char pointer is undefined.
  for (const Case& c : cases)
    EXPECT_EQ(GlyphLocaleIsUtf8(c.lcAll, c.lcCtype, c.lang), c.utf8)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " " << (c.lang ? c.lang : "-");
}

}  // namespace
