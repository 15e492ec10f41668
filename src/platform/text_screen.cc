#include "platform/text_screen.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tome {

namespace {

// Cell by cell the compiler stores bytes; eight bytes of blank cells at a
// time it stores as wide as the machine can.
void Blank(Cell* cells) {
  static_assert(sizeof(Cell) == 2 && ScreenCellCount * sizeof(Cell) % 8 == 0);
  const Cell blank[4] = {};
  std::uint64_t eight;
  std::memcpy(&eight, blank, sizeof eight);
  auto* bytes = reinterpret_cast<unsigned char*>(cells);
  for (std::size_t at = 0; at < ScreenCellCount * sizeof(Cell); at += 8) {
    std::memcpy(bytes + at, &eight, 8);
  }
}

// Left as the loader zeroes it until the machine blanks it when it starts,
// which every run does before anything reads it: a constant image of a blank
// screen would take 40 KB of every reader's file, and blanking it before main
// as well would do the work twice. The union keeps the cells from being
// constructed, a byte store at a time.
union UnconstructedCells {
  constexpr UnconstructedCells() {}
  ~UnconstructedCells() {}
  std::array<Cell, ScreenCellCount> cells;
};

UnconstructedCells screen;

}  // namespace

std::array<Cell, ScreenCellCount>& TextScreen = screen.cells;

void BlankTextScreen() {
  Blank(TextScreen.data());
  for (std::vector<Hyperlink>& row : RowHyperlinks) row.clear();
}

std::array<std::vector<Hyperlink>, MaxScreenRows> RowHyperlinks;

uint64_t CharactersOf(const Cell* row, int first, int last) {
  uint64_t h = 0xCBF29CE484222325u;
  for (int col = std::max(first, 0); col <= std::min(last, ScreenColumns - 1); ++col) {
    h = (h ^ row[col].ch) * 0x100000001B3u;
  }
  return h;
}

uint64_t CharactersOf(int row, int first, int last) {
  if (row < 0 || row >= MaxScreenRows) return 0;
  return CharactersOf(&TextScreen[static_cast<std::size_t>(row) * ScreenColumns], first, last);
}

void MoveRowHyperlinks(int firstRow, int lastRow, bool insertAtTop) {
  if (firstRow < 1 || lastRow > MaxScreenRows || firstRow >= lastRow) return;
  auto first = RowHyperlinks.begin() + (firstRow - 1);
  auto last = RowHyperlinks.begin() + lastRow;
  if (insertAtTop) {
    std::rotate(first, last - 1, last);
    first->clear();
  } else {
    std::rotate(first, first + 1, last);
    (last - 1)->clear();
  }
}

}  // namespace tome
