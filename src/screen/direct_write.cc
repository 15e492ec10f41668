/*
 * Turns a column and row into one running cell index and stores characters, attributes or both
 * from there. Since the index simply counts up, a run crosses into the next row without any
 * special step.
 */
#include "screen/direct_write.h"

#include "platform/text_screen.h"

namespace tome {

namespace {

int CellOffset(int col, int row) {
  // With 80 columns, column 1 of row 2 is cell 80.
  return (row - 1) * ScreenColumns + (col - 1);
}

}  // namespace

void PutString(int col, int row, uint8_t attr, std::string_view s) {
  int at = CellOffset(col, row);
  for (char c : s) StoreCell(at++, Cell{static_cast<uint8_t>(c), attr});
}

void PutChars(int col, int row, std::string_view s) {
  int at = CellOffset(col, row);
  for (char c : s) {
    // Loaded first so that the cell keeps its attribute.
    Cell cell = LoadCell(at);
    cell.ch = static_cast<uint8_t>(c);
    StoreCell(at++, cell);
  }
}

void PutAttr(int col, int row, uint8_t attr, int count) {
  int at = CellOffset(col, row);
  for (int i = 0; i < count; ++i, ++at) {
    Cell cell = LoadCell(at);
    cell.attr = attr;
    StoreCell(at, cell);
  }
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
