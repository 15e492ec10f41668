// The three writers that store straight into the text screen at an absolute
// column and row (from 1). Runs longer than the row go on at the next row;
// cells past the end of the screen are dropped. None moves the cursor.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/short_string.h"

namespace tome {

void PutString(int col, int row, uint8_t attr, std::string_view s);
void PutChars(int col, int row, std::string_view s);
void PutAttr(int col, int row, uint8_t attr, int count);
ShortString<255> RepeatChar(uint8_t ch, uint8_t count);
// Centred between left and right, or from left when as wide as the span or wider.
void WriteCentred(int left, int right, int row, uint8_t attr, std::string_view s);

}  // namespace tome
