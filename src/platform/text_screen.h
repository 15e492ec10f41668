// The text screen: 80 columns of (character, attribute) cells, the model of the
// PC's video memory. Writes land here; a backend shows it when the reader waits.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

namespace tome {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};
// Rows of cells compare and copy as bytes.
static_assert(std::has_unique_object_representations_v<Cell>);

inline constexpr int ScreenColumns = 80;
// The BIOS keeps rows minus one in a byte.
inline constexpr int MaxScreenRows = 256;
inline constexpr int ScreenCellCount = ScreenColumns * MaxScreenRows;

// Defined in one file, so that a checking build guards its ends.
extern std::array<Cell, ScreenCellCount> TextScreen;

// Cell at 0-based cell index; stores past the end of the screen are dropped.
inline void StoreCell(int index, Cell c) {
  if (index >= 0 && index < ScreenCellCount) TextScreen[index] = c;
}
inline Cell LoadCell(int index) {
  return index >= 0 && index < ScreenCellCount ? TextScreen[index] : Cell{};
}

// Every cell of the screen blank.
void BlankTextScreen();

}  // namespace tome
