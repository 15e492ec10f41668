// Writing on the bottom row and the screens: text at the cursor, centred text.
#pragma once

#include <cstdint>
#include <string_view>

namespace tome {

// At the cursor in ConsoleAttr; the cursor ends just after the text.
void FastWriteHere(std::string_view s);
// Centred between left and right, or from left when as wide as the span or wider.
void WriteCentred(int left, int right, int row, uint8_t attr, std::string_view s);

}  // namespace tome
