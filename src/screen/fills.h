// Rectangle fills over the direct writers; colours as a foreground/background pair.
#pragma once

#include <cstdint>

#include "platform/short_string.h"

namespace tome {

// Count copies of ch for 1..80; a count above 80 gives a single ch.
String80 FillString(uint8_t ch, int count);
void ColourArea(int x1, int y1, int x2, int y2, uint8_t fore, uint8_t back);
void FillArea(int x1, int y1, int x2, int y2, uint8_t fore, uint8_t back, uint8_t ch);
// Blanks in the colours; an x2 above 80 is taken as 80.
void ClearArea(int x1, int y1, int x2, int y2, uint8_t fore, uint8_t back);

}  // namespace tome
