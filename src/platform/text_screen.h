// The text screen: 80 columns of (character, attribute) cells, the model of the
// PC's video memory. Writes land here; a backend shows it when the reader waits.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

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

// Its cells are defined in one file, so that a checking build guards their ends.
extern std::array<Cell, ScreenCellCount>& TextScreen;

// Cell at 0-based cell index; stores past the end of the screen are dropped.
inline void StoreCell(int index, Cell c) {
  if (index >= 0 && index < ScreenCellCount) TextScreen[index] = c;
}
inline Cell LoadCell(int index) {
  return index >= 0 && index < ScreenCellCount ? TextScreen[index] : Cell{};
}

// Every cell of the screen blank.
void BlankTextScreen();

// Cells of a row that lead to an address outside the book, which a display
// may let its user open. A link holds while its cells show the characters
// they showed when it was set; anything drawn over them ends it.
struct Hyperlink {
  int first = 0;  // 0-based columns, inclusive
  int last = 0;
  uint32_t id = 0;  // not 0; the same for the same link whenever it is set
  std::string_view address;
  uint64_t characters = 0;  // CharactersOf its cells when set
};
// By 0-based row.
extern std::array<std::vector<Hyperlink>, MaxScreenRows> RowHyperlinks;
// A hash of the characters of a row's cells first..last, the row given by
// its ScreenColumns cells or by its number on the text screen.
uint64_t CharactersOf(const Cell* row, int first, int last);
uint64_t CharactersOf(int row, int first, int last);
// Rows firstRow..lastRow (1-based) have moved by one, as Backend::ScrollRows
// says; their links move with them.
void MoveRowHyperlinks(int firstRow, int lastRow, bool insertAtTop);

}  // namespace tome
