/*
 * Handles the cursor by two routes: window-relative through the console, and absolute through the
 * BIOS, whose columns and rows from 0 are shifted here to count from 1. Shape (0, 0) means hidden
 * both when read and when set, so the values from GetCursor can go straight back to PlaceCursor
 * and SetCursorShape.
 */
#include "screen/cursor.h"

#include "platform/console.h"
#include "platform/video_bios.h"
#include "screen/adapter.h"

namespace tome {

void WindowsInit() {
  // ScreenSegment must be settled before this runs; 12 and 6 are the start lines CursorOn uses.
  NormalCursorTop = ScreenSegment == MonoSegment ? 12 : 6;
}

void CursorTo(uint8_t x, uint8_t y) {
  ConsoleGotoXY(x, y);
}
uint8_t CursorX() {
  return ConsoleWhereX();
}
uint8_t CursorY() {
  return ConsoleWhereY();
}

void GetCursor(uint8_t& col, uint8_t& row, uint8_t& top, uint8_t& bottom) {
  col = static_cast<uint8_t>(VideoBios.cursorCol + 1);
  row = static_cast<uint8_t>(VideoBios.cursorRow + 1);
  // CH 20h reads back as start line 0 once masked.
  top = VideoBios.cursorHidden ? 0 : VideoBios.cursorTop & 0x0F;
  bottom = VideoBios.cursorHidden ? 0 : VideoBios.cursorBottom & 0x0F;
}

void PlaceCursor(uint8_t col, uint8_t row) {
  BiosSetCursorPosition(static_cast<uint8_t>(col - 1), static_cast<uint8_t>(row - 1));
}

void SetCursorShape(uint8_t top, uint8_t bottom) {
  if (top == 0 && bottom == 0) {
    BiosSetCursorShape(0, 0, true);
  } else {
    BiosSetCursorShape(top, bottom, false);
  }
}

void CursorOn() {
  if (ScreenSegment == MonoSegment) {
    SetCursorShape(12, 13);
  } else {
    SetCursorShape(6, 7);
  }
}

void CursorOff() {
  SetCursorShape(0, 0);
}

}  // namespace tome
