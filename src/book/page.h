// Drawing book lines into screen rows, a whole page, and keeping the marked
// block in step with the view.
#pragma once

namespace tome {

// Draws all 80 cells of screen row `row` from book line `line`.
void ShowLine(int line, int row);
// Lines TopLine.. on rows 2 .. ScreenRows - 1.
void ShowPage();
int LastVisibleLine();
// Brings the marked block up to date after the view has moved.
void ExtendMark();

}  // namespace tome
