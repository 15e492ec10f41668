// Code page 437: the glyph of every byte as Unicode, and back; and UTF-8, in
// which the glyphs reach a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tome {

// The glyph the PC shows for the byte (0 shows as a blank).
char32_t Cp437ToUnicode(uint8_t byte);
// The byte whose glyph is c. Code points below 128 are themselves; with
// controlGlyphs, the glyphs of bytes 1..31 and 127 (☺ ... ▼, ⌂) map to those bytes.
std::optional<uint8_t> UnicodeToCp437(char32_t c, bool controlGlyphs = false);
void AppendUtf8(std::string& out, char32_t c);
// Writes c as UTF-8 to out, which has room for four bytes; the bytes written.
inline std::size_t EncodeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | c >> 6);
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | c >> 12);
    out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | c >> 18);
  out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace tome
