/*
 * Turns written bytes into cells of TextScreen, cursor moves and scrolling inside one window. The
 * cursor is kept only in VideoBios, counted from 0; the helpers here work with absolute positions
 * from 1, and the public calls convert those to and from positions relative to ConsoleWindowArea.
 * Text goes through ConsoleWrite, which calls LineFeed at a line's end and, on the window's last
 * row, ScrollWindowUp. ActiveBackend must be set before text is written.
 */
#include "platform/console.h"

#include <algorithm>
#include <cstring>

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "platform/video_bios.h"

namespace tome {

namespace {

// With 80 columns, column 1 of row 2 is cell (2 - 1) * 80 + 0 = 80.
int Index(int col, int row) {
  return (row - 1) * ScreenColumns + (col - 1);
}

// Whether columns x1..x2 of the row lie on the screen, for the whole-row
// operations below; the console's window always does.
bool OnScreen(int row, int x1, int x2) {
  return x1 <= x2 && Index(x1, row) >= 0 && Index(x2, row) < ScreenCellCount;
}

void BlankRow(int row, int x1, int x2) {
  if (!OnScreen(row, x1, x2)) return;
  std::fill_n(TextScreen.begin() + Index(x1, row), x2 - x1 + 1, Cell{' ', ConsoleAttr});
}

void CopyRow(int from, int to, int x1, int x2) {
  if (!OnScreen(from, x1, x2) || !OnScreen(to, x1, x2)) return;
  std::copy_n(TextScreen.begin() + Index(x1, from), x2 - x1 + 1,
              TextScreen.begin() + Index(x1, to));
}

int AbsCol() {
  return VideoBios.cursorCol + 1;
}
int AbsRow() {
  return VideoBios.cursorRow + 1;
}

void SetAbs(int col, int row) {
  BiosSetCursorPosition(static_cast<uint8_t>(col - 1), static_cast<uint8_t>(row - 1));
}

void ScrollWindowUp(int fromRow) {
  const ConsoleWindowRect& w = ConsoleWindowArea;
  // Runs top down, so each row is read before it is overwritten; the row at fromRow is the one
  // lost.
  for (int r = fromRow; r < w.y2; ++r) CopyRow(r + 1, r, w.x1, w.x2);
  BlankRow(w.y2, w.x1, w.x2);
  // The backend moves whole rows, so a narrower window changes the cells alone.
  if (w.x1 == 1 && w.x2 == ScreenColumns) ActiveBackend->ScrollRows(fromRow, w.y2, false);
}

void LineFeed() {
  if (AbsRow() < ConsoleWindowArea.y2) {
    SetAbs(AbsCol(), AbsRow() + 1);
  } else {
    ScrollWindowUp(ConsoleWindowArea.y1);
  }
}

}  // namespace

void ConsoleInit() {
  ConsoleAttr = 0x07;
  ConsoleFullWindow();
}

void ConsoleWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  int rows = RowsMinusOne() + 1;
  // A bad rectangle is ignored whole: the old window and the cursor stay as they were.
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > ScreenColumns || y2 > rows) return;
  ConsoleWindowArea = {x1, y1, x2, y2};
  SetAbs(x1, y1);
}

void ConsoleFullWindow() {
  ConsoleWindow(1, 1, ScreenColumns, static_cast<uint8_t>(RowsMinusOne() + 1));
}

void ConsoleGotoXY(uint8_t x, uint8_t y) {
  const ConsoleWindowRect& w = ConsoleWindowArea;
  // In a window that starts at column 10, x = 5 is absolute column 14.
  int col = w.x1 + x - 1;
  int row = w.y1 + y - 1;
  if (x < 1 || y < 1 || col > w.x2 || row > w.y2) return;
  SetAbs(col, row);
}

uint8_t ConsoleWhereX() {
  return static_cast<uint8_t>(AbsCol() - ConsoleWindowArea.x1 + 1);
}
uint8_t ConsoleWhereY() {
  return static_cast<uint8_t>(AbsRow() - ConsoleWindowArea.y1 + 1);
}

void ConsoleWrite(std::string_view text) {
  CheckBreak();
  ActiveBackend->ConsoleText(text);
  for (char ch : text) {
    uint8_t c = static_cast<uint8_t>(ch);
    switch (c) {
      case 7:
        ActiveBackend->Bell();
        break;
      case 8:
        // Backspace moves without erasing and stops at the window's left edge.
        if (AbsCol() > ConsoleWindowArea.x1) SetAbs(AbsCol() - 1, AbsRow());
        break;
      case 10:
        LineFeed();
        break;
      case 13:
        SetAbs(ConsoleWindowArea.x1, AbsRow());
        break;
      default:
        StoreCell(Index(AbsCol(), AbsRow()), Cell{c, ConsoleAttr});
        // The wrap happens as soon as the last column is filled, so a character in the window's
        // bottom right cell scrolls it at once.
        if (AbsCol() < ConsoleWindowArea.x2) {
          SetAbs(AbsCol() + 1, AbsRow());
        } else {
          SetAbs(ConsoleWindowArea.x1, AbsRow());
          LineFeed();
        }
    }
  }
}

void ConsoleWriteLine(std::string_view text) {
  ConsoleWrite(text);
  ConsoleWrite("\r\n");
}

void ConsoleInsertLine() {
  const ConsoleWindowRect& w = ConsoleWindowArea;
  int row = AbsRow();
  // Runs bottom up; top down would copy the cursor's row over every row below it.
  for (int r = w.y2; r > row; --r) CopyRow(r - 1, r, w.x1, w.x2);
  BlankRow(row, w.x1, w.x2);
  if (w.x1 == 1 && w.x2 == ScreenColumns) ActiveBackend->ScrollRows(row, w.y2, true);
}

void ConsoleDeleteLine() {
  ScrollWindowUp(AbsRow());
}

void ConsoleClear() {
  const ConsoleWindowRect& w = ConsoleWindowArea;
  for (int r = w.y1; r <= w.y2; ++r) BlankRow(r, w.x1, w.x2);
  SetAbs(w.x1, w.y1);
}

}  // namespace tome
