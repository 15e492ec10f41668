// Frames in five line styles, framed areas, and strings in a colour pair or centred.
#pragma once

#include <cstdint>
#include <string_view>

namespace tome {

// Style 0 blank, 1 single, 2 double, 3 double sides, 4 double top and bottom;
// any other style draws with the character of its low byte.
void DrawFrame(int x1, int y1, int x2, int y2, uint8_t fore, uint8_t back, int style);
// A cleared rectangle with a frame one column in from its sides.
void FramedArea(int x1, int y1, int x2, int y2, uint8_t fore, uint8_t back, int style);
// s cut to 80 characters, in MakeAttr(fore, back).
void PutStringColours(int col, int row, uint8_t fore, uint8_t back, std::string_view s);
void CentreString(int left, int right, int row, uint8_t fore, uint8_t back, std::string_view s);

}  // namespace tome
