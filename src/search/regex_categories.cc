/*
 * Maps each code page 437 byte to the two-letter Unicode general category of its glyph, through a
 * constant table with one entry for each byte value. The glyph decides, not the control code: byte
 * 10 is "So", a symbol, while 9 and 13 are "Cc".
 */
#include "search/regex_program.h"

namespace tome {

namespace {

// Made by python3 (unicodedata, Unicode 14): unicodedata.category of
// chr(RegexCodePoint(b)) for each byte b, sixteen bytes a row.
constexpr char Categories[256][3] = {
    "Cc","Cc","Cc","Cc","Cc","Cc","Cc","Cc","Cc","Cc","So","Cc","Cc","Cc","Cc","Cc",
    "Cc","Cc","Cc","Cc","Cc","Cc","Cc","Cc","Cc","Cc","Cc","Cc","Cc","Cc","Cc","Cc",
    "Zs","Po","Po","Po","Sc","Po","Po","Po","Ps","Pe","Po","Sm","Po","Pd","Po","Po",
    "Nd","Nd","Nd","Nd","Nd","Nd","Nd","Nd","Nd","Nd","Po","Po","Sm","Sm","Sm","Po",
    "Po","Lu","Lu","Lu","Lu","Lu","Lu","Lu","Lu","Lu","Lu","Lu","Lu","Lu","Lu","Lu",
    "Lu","Lu","Lu","Lu","Lu","Lu","Lu","Lu","Lu","Lu","Lu","Ps","Po","Pe","Sk","Pc",
    "Sk","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll",
    "Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ps","Sm","Pe","Sm","Cc",
    "Lu","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Ll","Lu","Lu",
    "Lu","Ll","Lu","Ll","Ll","Ll","Ll","Ll","Ll","Lu","Lu","Sc","Sc","Sc","Sc","Ll",
    "Ll","Ll","Ll","Ll","Ll","Lu","Lo","Lo","Po","So","Sm","No","No","Po","Pi","Pf",
    "So","So","So","So","So","So","So","So","So","So","So","So","So","So","So","So",
    "So","So","So","So","So","So","So","So","So","So","So","So","So","So","So","So",
    "So","So","So","So","So","So","So","So","So","So","So","So","So","So","So","So",
    "Ll","Ll","Lu","Ll","Lu","Ll","Ll","Ll","Lu","Lu","Lu","Ll","Sm","Ll","Ll","Sm",
    "Sm","Sm","Sm","Sm","Sm","Sm","Sm","Sm","So","Sm","Po","Sm","Lm","No","So","Zs",
};

}  // namespace

// The byte is the index itself, so the order of the entries must not change: 0x41 is row 4, column
// 1, "Lu". No byte falls outside the 256 entries, and the result is a zero-terminated string that
// lasts as long as the program.
const char* GlyphCategory(uint8_t c) {
  return Categories[c];
}

}  // namespace tome
