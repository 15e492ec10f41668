#include "platform/text_screen.h"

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

// Blanked at run time, as the machine blanks it again when it starts: a constant
// image of a blank screen would take 40 KB of every reader's file. The union
// keeps the cells from being constructed before they are blanked.
std::array<Cell, ScreenCellCount> BlankScreen() {
  union Unmade {
    Unmade() {}
    std::array<Cell, ScreenCellCount> cells;
  } screen;
  Blank(screen.cells.data());
  return screen.cells;
}

}  // namespace

std::array<Cell, ScreenCellCount> TextScreen = BlankScreen();

void BlankTextScreen() {
  Blank(TextScreen.data());
}

}  // namespace tome
