// The full-screen contents menu: entries in one, two or three columns, a
// highlight moved with the cursor keys, Enter to go to the chosen section.
#pragma once

#include <cstdint>
#include <string>

namespace tome {

// The highlighted entry, 1..MenuEntryCount; kept from one menu call to the next.
inline int MenuEntry = 1;
void ContentsMenuInit();

// On return PromptKey is 27 after C and 0 after Enter; the status rows and the
// page are drawn again. Does not return when the reader quits.
void RunMenu();
// The shaded end of a heading bar: side 1 left, 2 right.
std::string BarEnd(int side);

// Where the menu puts its entries, for the current entry count and width.
struct MenuLayout {
  int columns = 1;
  int firstColumn[3] = {0, 0, 0};
  int lastEntry[3] = {0, 0, 0};  // last entry of each column
  int top = 0;                   // entry k of a column is on row top + k
  int rowsNeeded = 0;            // the fewest screen rows that show every entry
};
// Lays out the entries; in three columns, entries over 22 characters are cut to 22.
MenuLayout LayOutMenu();
// Fits the layout to a screen of `rows`: entries that would reach the bottom row
// move up, at most onto the heading area's lower bar, and rowsNeeded says what is needed.
void FitMenuToRows(MenuLayout& layout, int headingCount, int rows);
// The middle row r of the quit box, which covers rows r - 1 .. r + 5.
int QuitBoxRow(int headingCount, int rows);
// The rows the quit box needs: itself and the bottom row below it.
inline constexpr int QuitBoxRowsNeeded = 8;
// The entry the cursor keys lead to from `entry`.
int MenuMove(const MenuLayout& layout, int entry, uint8_t scanCode);

}  // namespace tome
