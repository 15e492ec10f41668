// Writing on the bottom row and the screens: text at the cursor, centred text.
#pragma once

#include <cstdint>
#include <string_view>

namespace tome {

// The key that ended the last text prompt, range choice or contents menu; 27 = cancelled.
inline uint8_t PromptKey = 0;
// The upper-cased answer of the last single-key question.
inline uint8_t ChoiceKey = 0;

// At the cursor in ConsoleAttr; the cursor ends just after the text.
void FastWriteHere(std::string_view s);
// Centred between left and right, or from left when as wide as the span or wider.
void WriteCentred(int left, int right, int row, uint8_t attr, std::string_view s);

}  // namespace tome
