// Code page 437: the glyph each cell byte is drawn as, in UTF-8 or as an
// ASCII stand-in, and the way back from a typed Unicode character.
#pragma once

#include <cstdint>

// The Unicode code point that byte is drawn as. Bytes 0 and 32 are the
// space; every control byte has a visible symbol, so none is ever a control.
uint32_t GlyphCodePoint(uint8_t byte);

// What the terminal draws for each byte (256 of them): with utf8 the code
// point of its glyph (GlyphCodePoint), else its ASCII stand-in
// (GlyphAscii).
const uint32_t* GlyphsOf(bool utf8);

// Writes the UTF-8 form of byte's glyph to out (room for 4 bytes) and
// returns its length, 1 to 3.
int GlyphUtf8(uint8_t byte, char* out);

// A printable ASCII character (32-126) that stands in for byte's glyph on a
// terminal without UTF-8: printable ASCII as itself, others a close letter
// or symbol.
char GlyphAscii(uint8_t byte);

// The code page 437 byte whose glyph is codePoint, or -1 when it has none.
// Code points below 128 map to themselves.
int GlyphFromCodePoint(uint32_t codePoint);

// Whether the locale the environment names uses UTF-8: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty (as setlocale would take
// them), with a codeset of UTF-8 or utf8 in any case ("en_GB.UTF-8",
// "C.utf8@euro"). Unset, "C", "POSIX" or no codeset: false. Read from the
// names alone: loading the locale is a costly part of the start-up.
bool GlyphLocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);
