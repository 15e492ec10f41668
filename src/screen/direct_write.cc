#include "screen/direct_write.h"

#include <algorithm>
#include <utility>

#include "platform/text_screen.h"

namespace tome {

namespace {

int CellOffset(int col, int row) {
  // With 80 columns, column 1 of row 2 is cell 80.
  return (row - 1) * ScreenColumns + (col - 1);
}

// The part of `count` cells from `at` that lies on the screen, as a range of
// their places in the run: StoreCell drops the rest, so they are never visited.
std::pair<int, int> OnScreen(int at, int count) {
  int begin = std::max(0, -at);
  int end = std::min(count, ScreenCellCount - at);
  return {begin, std::max(begin, end)};
}

}  // namespace

void PutString(int col, int row, uint8_t attr, std::string_view s) {
  int at = CellOffset(col, row);
  auto [begin, end] = OnScreen(at, static_cast<int>(s.size()));
  for (int i = begin; i < end; ++i) TextScreen[at + i] = Cell{static_cast<uint8_t>(s[i]), attr};
}

void PutChars(int col, int row, std::string_view s) {
  int at = CellOffset(col, row);
  auto [begin, end] = OnScreen(at, static_cast<int>(s.size()));
  for (int i = begin; i < end; ++i) TextScreen[at + i].ch = static_cast<uint8_t>(s[i]);
}

void PutAttr(int col, int row, uint8_t attr, int count) {
  int at = CellOffset(col, row);
  auto [begin, end] = OnScreen(at, count);
  for (int i = begin; i < end; ++i) TextScreen[at + i].attr = attr;
}

ShortString<255> RepeatChar(uint8_t ch, uint8_t count) {
  ShortString<255> s;
  s.Append(ch, count);
  return s;
}

void WriteCentred(int left, int right, int row, uint8_t attr, std::string_view s) {
  int width = right - left + 1;
  int length = static_cast<int>(s.size());
  // An odd spare column falls on the right: 5 characters in columns 1 to 10 start at 3.
  PutString(length < width ? left + (width - length) / 2 : left, row, attr, s);
}

}  // namespace tome
