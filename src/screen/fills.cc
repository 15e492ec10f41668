/*
 * Fills rectangles row by row through the direct writers, building one line with FillString and
 * repeating it down the rows. A rectangle whose y2 lies above y1 draws nothing.
 */
#include "screen/fills.h"

#include "screen/adapter.h"
#include "screen/direct_write.h"

namespace tome {

String80 FillString(uint8_t ch, int count) {
  String80 s;
  if (count > 80) count = 1;
  if (count > 0) s.Append(ch, static_cast<std::size_t>(count));
  return s;
}

void ColourArea(int x1, int y1, int x2, int y2, uint8_t fore, uint8_t back) {
  // The width is a byte, as it always was.
  uint8_t width = static_cast<uint8_t>(x2 - x1 + 1);
  for (int row = y1; row <= y2; ++row) PutAttr(x1, row, MakeAttr(fore, back), width);
}

void FillArea(int x1, int y1, int x2, int y2, uint8_t fore, uint8_t back, uint8_t ch) {
  // Colours go first because PutChars keeps the attributes it finds.
  ColourArea(x1, y1, x2, y2, fore, back);
  String80 line = FillString(ch, x2 - x1 + 1);
  for (int row = y1; row <= y2; ++row) PutChars(x1, row, line);
}

void ClearArea(int x1, int y1, int x2, int y2, uint8_t fore, uint8_t back) {
  // Cut before the width is taken: with x1 from 1 up, the count stays within 80 and FillString
  // does not fall back to a single blank.
  if (x2 > 80) x2 = 80;
  uint8_t attr = MakeAttr(fore, back);
  String80 line = FillString(' ', x2 - x1 + 1);
  for (int row = y1; row <= y2; ++row) PutString(x1, row, attr, line);
}

}  // namespace tome
