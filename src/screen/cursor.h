// The cursor: moved and read through the console, shaped and placed through the video BIOS.
#pragma once

#include <cstdint>

namespace tome {

// Start line of the normal cursor shape.
inline uint8_t NormalCursorTop = 6;

void WindowsInit();
// Relative to the console's text window; positions outside it are ignored.
void CursorTo(uint8_t x, uint8_t y);
uint8_t CursorX();
uint8_t CursorY();
// Absolute position (from 1) and shape; a hidden cursor reads as shape (0, 0).
void GetCursor(uint8_t& col, uint8_t& row, uint8_t& top, uint8_t& bottom);
void PlaceCursor(uint8_t col, uint8_t row);
// (0, 0) hides the cursor.
void SetCursorShape(uint8_t top, uint8_t bottom);
void CursorOn();
void CursorOff();

}  // namespace tome
