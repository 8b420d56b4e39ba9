// The code page 437 tables.
#include "glyphs.h"

#include <cctype>
#include <cstring>

namespace {

// The tables keep eight bytes to a line, as code page 437 is charted.
// clang-format off

// Glyphs of bytes 0-31; byte 0 is shown blank.
constexpr uint16_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Glyphs of bytes 128-255.
constexpr uint16_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

constexpr uint32_t kHouseGlyph = 0x2302;  // byte 127

// ASCII stand-ins for bytes 0-31 and 128-255.
constexpr char kControlAscii[] = " oo****.#o#mfdd*><|!PS_|^v><L-^v";
constexpr char kHighAscii[] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--24!<>"
    "###|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#####"
    "aBGpSsutFOOdefen"
    "=+><()/~o..vn2# ";
static_assert(sizeof(kControlAscii) == 33 && sizeof(kHighAscii) == 129);

// The code point shown for a byte; bytes 32 to 126 stand for themselves. It is constexpr so that
// MakeTables can run in the compiler.
constexpr uint32_t CodePointOf(uint8_t byte) {
  if (byte < 32) return kControlGlyphs[byte];
  if (byte == 127) return kHouseGlyph;
  if (byte > 127) return kHighGlyphs[byte - 128];
  return byte;
}

constexpr char AsciiOf(uint8_t byte) {
  if (byte < 32) return kControlAscii[byte];
  if (byte == 127) return '^';
  if (byte > 127) return kHighAscii[byte - 128];
  return static_cast<char>(byte);
}

// Both tables made by the compiler: a renderer's first frame asks for them,
// and start-up then neither builds nor writes them.
struct Tables {
  uint32_t glyph[2][256];  // [utf8][byte]
};

constexpr Tables MakeTables() {
  Tables tables{};
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int byte = 0; byte < 256; ++byte) {
    tables.glyph[0][byte] = static_cast<uint8_t>(AsciiOf(static_cast<uint8_t>(byte)));
    tables.glyph[1][byte] = CodePointOf(static_cast<uint8_t>(byte));
  }
  return tables;
}

constexpr Tables kTables = MakeTables();

}  // namespace

uint32_t GlyphCodePoint(uint8_t byte) { return CodePointOf(byte); }

const uint32_t* GlyphsOf(bool utf8) { return kTables.glyph[utf8 ? 1 : 0]; }

// Writes one to three bytes with no NUL after them and returns how many, so out needs room for
// three. Byte 128 is U+00C7, written as C3 87.
int GlyphUtf8(uint8_t byte, char* out) {
  uint32_t code = GlyphCodePoint(byte);
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  // Three bytes are enough for the rest, as the tables hold 16-bit values. Byte 219 is U+2588,
  // written as E2 96 88.
  out[0] = static_cast<char>(0xE0 | (code >> 12));
  out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (code & 0x3F));
  return 3;
}

char GlyphAscii(uint8_t byte) { return AsciiOf(byte); }

// The way back from a code point to its byte, or -1 where the code page has none. ASCII returns
// before the searches, control codes included, so 13 stays 13.
int GlyphFromCodePoint(uint32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  // Neither table holds byte 127, so the searches below would miss its glyph.
  if (codePoint == kHouseGlyph) return 127;
  for (int i = 0; i < 128; ++i)
    if (kHighGlyphs[i] == codePoint) return 128 + i;
  // Byte 0 shares the space's glyph; the space keeps it.
  for (int i = 1; i < 32; ++i)
    if (kControlGlyphs[i] == codePoint) return i;
  return -1;
}

bool GlyphLocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  const char* const variables[] = {lcAll, lcCtype, lang};
  const char* name = nullptr;
  // The first variable that is set and not empty decides alone: with lcAll "C", a lang of
  // "en_US.UTF-8" is not looked at.
  for (const char* value : variables)
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  const char* codeset = name != nullptr ? std::strchr(name, '.') : nullptr;
  if (codeset == nullptr) return false;
  // The codeset runs to the modifier or the end; its dash is optional.
  const char* expected = "utf8";
  for (const char* c = codeset + 1; *c != '\0' && *c != '@'; ++c) {
    if (*c == '-') continue;
    // The end of expected is tested first, so "utf88" fails and the pointer never passes the NUL.
    // The cast matters because tolower is undefined for a negative char.
    if (*expected == '\0' || std::tolower(static_cast<unsigned char>(*c)) != *expected) return false;
    ++expected;
  }
  // A codeset that stops early, such as "UTF", leaves part of expected unread and fails;
  // "en_US.UTF-8@euro" reads all of it.
  return *expected == '\0';
}
