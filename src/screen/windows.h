// Windows laid over the screen that put back, on closing, exactly the cells
// and the cursor they covered.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/text_screen.h"

namespace tome {

struct SavedWindow {
  std::unique_ptr<Cell[]> buffer;  // the saved rectangle, row by row
  uint8_t x1, y1, x2, y2;
  uint8_t cursorCol, cursorRow, cursorTop, cursorBottom;
};

inline std::vector<SavedWindow> WindowStack;
// Power-on: no window open.
void WindowStackInit();

// Style 5..9 is frame style Style - 5 with a shadow (when x1 > 1).
void OpenWindow(int x1, int y1, int x2, int y2, uint8_t fore, uint8_t back, int style);
// Closes the window opened last; nothing when none is open.
void CloseWindow();
void SaveRect(int x1, int y1, int x2, int y2, Cell* buffer);
void RestoreRect(int x1, int y1, int x2, int y2, const Cell* buffer);
void ReadCell(int col, int row, uint8_t& attr, uint8_t& ch);
uint8_t ScreenChar(int col, int row);

}  // namespace tome
