// Drawing book lines into screen rows, a whole page, and keeping the marked
// block in step with the view.
#pragma once

#include <cstdint>

namespace tome {

// The edges' markers where a line goes on past the view.
inline constexpr uint8_t LeftMarker = 174;   // «
inline constexpr uint8_t RightMarker = 175;  // »

// Called after ShowLine has drawn a line of the book: the search marks its matches there.
inline void (*LineShownHook)(int line, int row) = nullptr;

// Draws all 80 cells of screen row `row` from book line `line`.
void ShowLine(int line, int row);
// Lines TopLine.. on rows 2 .. ScreenRows - 1.
void ShowPage();
int LastVisibleLine();
// Brings the marked block up to date after the view has moved.
void ExtendMark();

}  // namespace tome
