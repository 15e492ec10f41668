/*
 * Answers two Unicode questions about code page 437 bytes from constant tables: which general
 * category a byte's character has, and which other code points case folding joins with it. The
 * first table is indexed by the byte itself, the second is a list of rows in ascending byte order,
 * handed out whole for the caller to walk. Nothing is computed or changed at run time, so calls
 * need no set-up and may come in any order. Both tables were worked out from the mapping in
 * RegexCodePoint, so a change to that mapping leaves them out of date until they are made again.
 */
#include "search/regex_program.h"

namespace tome {

namespace {

// Made by python3 (unicodedata, Unicode 14) from RegexCodePoint: each byte's
// unicodedata.category, sixteen bytes a row.
constexpr char Categories[256][3] = {
    "Cc", "Cc", "Cc", "Cc", "Cc", "Cc", "Cc", "Cc", "Cc", "Cc", "So", "Cc", "Cc", "Cc", "Cc", "Cc",
    "Cc", "Cc", "Cc", "Cc", "Cc", "Cc", "Cc", "Cc", "Cc", "Cc", "Cc", "Cc", "Cc", "Cc", "Cc", "Cc",
    "Zs", "Po", "Po", "Po", "Sc", "Po", "Po", "Po", "Ps", "Pe", "Po", "Sm", "Po", "Pd", "Po", "Po",
    "Nd", "Nd", "Nd", "Nd", "Nd", "Nd", "Nd", "Nd", "Nd", "Nd", "Po", "Po", "Sm", "Sm", "Sm", "Po",
    "Po", "Lu", "Lu", "Lu", "Lu", "Lu", "Lu", "Lu", "Lu", "Lu", "Lu", "Lu", "Lu", "Lu", "Lu", "Lu",
    "Lu", "Lu", "Lu", "Lu", "Lu", "Lu", "Lu", "Lu", "Lu", "Lu", "Lu", "Ps", "Po", "Pe", "Sk", "Pc",
    "Sk", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll",
    "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ps", "Sm", "Pe", "Sm", "Cc",
    "Lu", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Lu", "Lu",
    "Lu", "Ll", "Lu", "Ll", "Ll", "Ll", "Ll", "Ll", "Ll", "Lu", "Lu", "Sc", "Sc", "Sc", "Sc", "Ll",
    "Ll", "Ll", "Ll", "Ll", "Ll", "Lu", "Lo", "Lo", "Po", "So", "Sm", "No", "No", "Po", "Pi", "Pf",
    "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So",
    "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So",
    "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So", "So",
    "Ll", "Ll", "Lu", "Ll", "Lu", "Ll", "Ll", "Ll", "Lu", "Lu", "Lu", "Ll", "Sm", "Ll", "Ll", "Sm",
    "Sm", "Sm", "Sm", "Sm", "Sm", "Sm", "Sm", "Sm", "So", "Sm", "Po", "Sm", "Lm", "No", "So", "Zs",
};

// Made the same way: for each byte, every other code point whose simple case
// folding (str.casefold, else str.lower, when one character) is its own.
constexpr FoldPartner Partners[] = {
    {0x41, 0x0061, "Ll"}, {0x42, 0x0062, "Ll"}, {0x43, 0x0063, "Ll"}, {0x44, 0x0064, "Ll"},
    {0x45, 0x0065, "Ll"}, {0x46, 0x0066, "Ll"}, {0x47, 0x0067, "Ll"}, {0x48, 0x0068, "Ll"},
    {0x49, 0x0069, "Ll"}, {0x4A, 0x006A, "Ll"}, {0x4B, 0x006B, "Ll"}, {0x4B, 0x212A, "Lu"},
    {0x4C, 0x006C, "Ll"}, {0x4D, 0x006D, "Ll"}, {0x4E, 0x006E, "Ll"}, {0x4F, 0x006F, "Ll"},
    {0x50, 0x0070, "Ll"}, {0x51, 0x0071, "Ll"}, {0x52, 0x0072, "Ll"}, {0x53, 0x0073, "Ll"},
    {0x53, 0x017F, "Ll"}, {0x54, 0x0074, "Ll"}, {0x55, 0x0075, "Ll"}, {0x56, 0x0076, "Ll"},
    {0x57, 0x0077, "Ll"}, {0x58, 0x0078, "Ll"}, {0x59, 0x0079, "Ll"}, {0x5A, 0x007A, "Ll"},
    {0x61, 0x0041, "Lu"}, {0x62, 0x0042, "Lu"}, {0x63, 0x0043, "Lu"}, {0x64, 0x0044, "Lu"},
    {0x65, 0x0045, "Lu"}, {0x66, 0x0046, "Lu"}, {0x67, 0x0047, "Lu"}, {0x68, 0x0048, "Lu"},
    {0x69, 0x0049, "Lu"}, {0x6A, 0x004A, "Lu"}, {0x6B, 0x004B, "Lu"}, {0x6B, 0x212A, "Lu"},
    {0x6C, 0x004C, "Lu"}, {0x6D, 0x004D, "Lu"}, {0x6E, 0x004E, "Lu"}, {0x6F, 0x004F, "Lu"},
    {0x70, 0x0050, "Lu"}, {0x71, 0x0051, "Lu"}, {0x72, 0x0052, "Lu"}, {0x73, 0x0053, "Lu"},
    {0x73, 0x017F, "Ll"}, {0x74, 0x0054, "Lu"}, {0x75, 0x0055, "Lu"}, {0x76, 0x0056, "Lu"},
    {0x77, 0x0057, "Lu"}, {0x78, 0x0058, "Lu"}, {0x79, 0x0059, "Lu"}, {0x7A, 0x005A, "Lu"},
    {0x80, 0x00E7, "Ll"}, {0x81, 0x00DC, "Lu"}, {0x82, 0x00C9, "Lu"}, {0x83, 0x00C2, "Lu"},
    {0x84, 0x00C4, "Lu"}, {0x85, 0x00C0, "Lu"}, {0x86, 0x00C5, "Lu"}, {0x86, 0x212B, "Lu"},
    {0x87, 0x00C7, "Lu"}, {0x88, 0x00CA, "Lu"}, {0x89, 0x00CB, "Lu"}, {0x8A, 0x00C8, "Lu"},
    {0x8B, 0x00CF, "Lu"}, {0x8C, 0x00CE, "Lu"}, {0x8D, 0x00CC, "Lu"}, {0x8E, 0x00E4, "Ll"},
    {0x8F, 0x00E5, "Ll"}, {0x8F, 0x212B, "Lu"}, {0x90, 0x00E9, "Ll"}, {0x91, 0x00C6, "Lu"},
    {0x92, 0x00E6, "Ll"}, {0x93, 0x00D4, "Lu"}, {0x94, 0x00D6, "Lu"}, {0x95, 0x00D2, "Lu"},
    {0x96, 0x00DB, "Lu"}, {0x97, 0x00D9, "Lu"}, {0x98, 0x0178, "Lu"}, {0x99, 0x00F6, "Ll"},
    {0x9A, 0x00FC, "Ll"}, {0x9F, 0x0191, "Lu"}, {0xA0, 0x00C1, "Lu"}, {0xA1, 0x00CD, "Lu"},
    {0xA2, 0x00D3, "Lu"}, {0xA3, 0x00DA, "Lu"}, {0xA4, 0x00D1, "Lu"}, {0xA5, 0x00F1, "Ll"},
    {0xE0, 0x0391, "Lu"}, {0xE1, 0x1E9E, "Lu"}, {0xE2, 0x03B3, "Ll"}, {0xE3, 0x03A0, "Lu"},
    {0xE3, 0x03D6, "Ll"}, {0xE4, 0x03C2, "Ll"}, {0xE4, 0x03C3, "Ll"}, {0xE5, 0x03A3, "Lu"},
    {0xE5, 0x03C2, "Ll"}, {0xE6, 0x039C, "Lu"}, {0xE6, 0x03BC, "Ll"}, {0xE7, 0x03A4, "Lu"},
    {0xE8, 0x03C6, "Ll"}, {0xE8, 0x03D5, "Ll"}, {0xE9, 0x03B8, "Ll"}, {0xE9, 0x03D1, "Ll"},
    {0xE9, 0x03F4, "Lu"}, {0xEA, 0x03C9, "Ll"}, {0xEA, 0x2126, "Lu"}, {0xEB, 0x0394, "Lu"},
    {0xED, 0x03A6, "Lu"}, {0xED, 0x03D5, "Ll"}, {0xEE, 0x0395, "Lu"}, {0xEE, 0x03F5, "Ll"},
};

}  // namespace

// The table has 256 entries, so no value of c can fall outside it. The result points into that
// constant table: two letters and a closing zero, valid for the whole run and not to be freed.
// Compare the letters, not the pointer, since equal categories stand at different addresses: 0x41
// and 0x42 both give "Lu" from separate entries. Byte 10 gives "So" where its neighbours give
// "Cc", because it counts as its glyph.
const char* GlyphCategory(uint8_t c) {
  return Categories[c];
}

// The span covers the whole constant array and stays valid for the whole run. A byte may have
// several rows, which stand together: 0xE9 has three, for 0x03B8, 0x03D1 and 0x03F4, so a lookup
// must not stop at the first one. A byte without a partner, such as a digit, has no row. The
// category in a row is the partner's, not the byte's: 0x41 is "Lu" itself, but its row for 0x0061
// says "Ll".
std::span<const FoldPartner> FoldPartners() {
  return Partners;
}

}  // namespace tome
