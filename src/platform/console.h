// The console, written once over the text screen: current attribute, a text
// window, the cursor (the BIOS cursor), text output, row insert and delete, clear.
// Positions given to and read from the console are relative to its window.
#pragma once

#include <cstdint>
#include <string_view>

namespace tome {

// The console's current text attribute.
inline uint8_t ConsoleAttr = 0x07;

struct ConsoleWindowRect {
  uint8_t x1 = 1, y1 = 1, x2 = 80, y2 = 25;  // absolute, inclusive, from 1
};
inline ConsoleWindowRect ConsoleWindowArea;

// Start-up: attribute light grey on black, the window the whole screen.
void ConsoleInit();
void ConsoleWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
// The window on the whole screen of the BIOS's current row count.
void ConsoleFullWindow();
// Ignored when (x, y) lies outside the window.
void ConsoleGotoXY(uint8_t x, uint8_t y);
uint8_t ConsoleWhereX();
uint8_t ConsoleWhereY();
// Text at the cursor in ConsoleAttr, wrapping and scrolling within the window;
// 13, 10, 8 and 7 act as carriage return, line feed, backspace and bell.
void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text);
// Blank row at the cursor's row, the rows below move down; the window's last row drops out.
void ConsoleInsertLine();
// The cursor's row drops out, the rows below move up, a blank row comes in at the bottom.
void ConsoleDeleteLine();
// The window blank in ConsoleAttr, the cursor at its top left.
void ConsoleClear();

}  // namespace tome
