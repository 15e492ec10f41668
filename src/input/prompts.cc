#include "input/prompts.h"

#include "platform/console.h"
#include "screen/cursor.h"
#include "screen/direct_write.h"

namespace tome {

void FastWriteHere(std::string_view s) {
  if (s.empty()) return;
  uint8_t x = CursorX();
  uint8_t y = CursorY();
  PutString(x, y, ConsoleAttr, s);
  CursorTo(static_cast<uint8_t>(x + s.size()), y);
}

void WriteCentred(int left, int right, int row, uint8_t attr, std::string_view s) {
  int width = right - left + 1;
  int length = static_cast<int>(s.size());
  PutString(length < width ? left + (width - length) / 2 : left, row, attr, s);
}

}  // namespace tome
