// Code page 437: the glyph of every byte as Unicode, and back; and UTF-8, in
// which the glyphs reach a terminal.
#pragma once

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

}  // namespace tome
