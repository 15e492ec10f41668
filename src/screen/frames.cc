/*
 * Draws frames and coloured strings through PutString, with the colour pair first merged into one
 * attribute. DrawFrame writes only the border, so whatever lies inside stays; FramedArea clears
 * the rectangle beforehand, and its order matters because clearing afterwards would wipe the
 * frame.
 */
#include "screen/frames.h"

#include <array>

#include "platform/short_string.h"
#include "screen/adapter.h"
#include "screen/direct_write.h"
#include "screen/fills.h"

namespace tome {

namespace {

struct FramePieces {
  uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

FramePieces PiecesFor(int style) {
  static constexpr std::array<FramePieces, 5> Styles = {{
      {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
      {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
      {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
      {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA},
      {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},
  }};
  if (style >= 0 && style < 5) return Styles[style];
  // Style 0x12A, for example, gives 0x2A for all six pieces.
  uint8_t c = static_cast<uint8_t>(style & 0xFF);
  return {c, c, c, c, c, c};
}

// The view points at the caller's byte, so that byte must outlive the call; DrawFrame passes
// fields of its local p.
std::string_view One(const uint8_t& c) {
  return {reinterpret_cast<const char*>(&c), 1};
}

}  // namespace

void DrawFrame(int x1, int y1, int x2, int y2, uint8_t fore, uint8_t back, int style) {
  FramePieces p = PiecesFor(style);
  uint8_t attr = MakeAttr(fore, back);
  PutString(x1, y1, attr, One(p.topLeft));
  // The corners are drawn separately, so columns 1 to 10 need 8 pieces between them.
  PutString(x1 + 1, y1, attr, FillString(p.horizontal, x2 - x1 - 1));
  PutString(x2, y1, attr, One(p.topRight));
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    PutString(x1, row, attr, One(p.vertical));
    PutString(x2, row, attr, One(p.vertical));
  }
  PutString(x1, y2, attr, One(p.bottomLeft));
  PutString(x1 + 1, y2, attr, FillString(p.horizontal, x2 - x1 - 1));
  PutString(x2, y2, attr, One(p.bottomRight));
}

void FramedArea(int x1, int y1, int x2, int y2, uint8_t fore, uint8_t back, int style) {
  ClearArea(x1, y1, x2, y2, fore, back);
  DrawFrame(x1 + 1, y1, x2 - 1, y2, fore, back, style);
}

void PutStringColours(int col, int row, uint8_t fore, uint8_t back, std::string_view s) {
  PutString(col, row, MakeAttr(fore, back), s.substr(0, 80));
}

void CentreString(int left, int right, int row, uint8_t fore, uint8_t back, std::string_view s) {
  // Cut before measuring, so that the centring uses the length really drawn.
  s = s.substr(0, 80);
  int width = right - left + 1;
  int length = static_cast<int>(s.size());
  PutStringColours(length >= width ? left : left + (width - length) / 2, row, fore, back, s);
}

}  // namespace tome
