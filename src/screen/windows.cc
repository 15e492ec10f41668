/*
 * Keeps overlaid windows as a stack: OpenWindow copies the cells and cursor it is about to cover
 * before drawing, and CloseWindow writes the newest copy back. Each copy includes what earlier
 * windows drew, so windows have to close in reverse order of opening.
 */
#include "screen/windows.h"

#include <new>

#include "platform/backend.h"
#include "platform/machine.h"
#include "screen/cursor.h"
#include "screen/frames.h"

namespace tome {

namespace {

constexpr uint8_t ShadowFore = 3;
constexpr uint8_t ShadowBack = 0;
// The run-time's heap overflow error.
constexpr int HeapExhausted = 203;

int Index(int col, int row) {
  return (row - 1) * ScreenColumns + (col - 1);
}

// Recolours the column left of the window and the row below it, keeping their characters. A window
// 10,5 to 20,8 shades column 9 in rows 6..9 and row 9 in columns 10..19.
void DrawShadow(int x1, int y1, int x2, int y2) {
  for (int r = y1 + 1; r <= y2 + 1; ++r) {
    uint8_t ch = ScreenChar(x1 - 1, r);
    PutStringColours(x1 - 1, r, ShadowFore, ShadowBack, {reinterpret_cast<char*>(&ch), 1});
  }
  for (int c = x1; c <= x2 - 1; ++c) {
    uint8_t ch = ScreenChar(c, y2 + 1);
    PutStringColours(c, y2 + 1, ShadowFore, ShadowBack, {reinterpret_cast<char*>(&ch), 1});
  }
}

}  // namespace

void SaveRect(int x1, int y1, int x2, int y2, Cell* buffer) {
  int width = static_cast<uint8_t>(x2 - x1 + 1);
  for (int r = y1; r <= y2; ++r) {
    for (int i = 0; i < width; ++i) buffer[(r - y1) * width + i] = LoadCell(Index(x1 + i, r));
  }
}

void RestoreRect(int x1, int y1, int x2, int y2, const Cell* buffer) {
  int width = static_cast<uint8_t>(x2 - x1 + 1);
  for (int r = y1; r <= y2; ++r) {
    for (int i = 0; i < width; ++i) StoreCell(Index(x1 + i, r), buffer[(r - y1) * width + i]);
  }
}

void ReadCell(int col, int row, uint8_t& attr, uint8_t& ch) {
  Cell c = LoadCell(Index(col, row));
  attr = c.attr;
  ch = c.ch;
}

uint8_t ScreenChar(int col, int row) {
  return LoadCell(Index(col, row)).ch;
}

void OpenWindow(int x1, int y1, int x2, int y2, uint8_t fore, uint8_t back, int style) {
  // At x1 = 1 no column is left for a shadow, so it is dropped, yet style 7 still becomes frame
  // style 2.
  bool shadow = style >= 5 && style <= 9 && x1 > 1;
  int frameStyle = style >= 5 && style <= 9 ? style - 5 : style;
  SavedWindow w;
  // The saved rectangle takes in the shadow: 10,5 to 20,8 is saved as 9,5 to 20,9, which is 60
  // cells.
  w.x1 = static_cast<uint8_t>(shadow ? x1 - 1 : x1);
  w.y1 = static_cast<uint8_t>(y1);
  w.x2 = static_cast<uint8_t>(x2);
  w.y2 = static_cast<uint8_t>(shadow ? y2 + 1 : y2);
  int cells = (w.x2 - w.x1 + 1) * (w.y2 - w.y1 + 1);
  w.buffer.reset(new (std::nothrow) Cell[cells > 0 ? cells : 1]);
  if (!w.buffer) EndProcess(HeapExhausted);
  SaveRect(w.x1, w.y1, w.x2, w.y2, w.buffer.get());
  GetCursor(w.cursorCol, w.cursorRow, w.cursorTop, w.cursorBottom);
  WindowStack.push_back(std::move(w));
  FramedArea(x1, y1, x2, y2, fore, back, frameStyle);
  if (shadow) DrawShadow(x1, y1, x2, y2);
}

void CloseWindow() {
  if (WindowStack.empty()) return;
  SavedWindow& w = WindowStack.back();
  RestoreRect(w.x1, w.y1, w.x2, w.y2, w.buffer.get());
  PlaceCursor(w.cursorCol, w.cursorRow);
  SetCursorShape(w.cursorTop, w.cursorBottom);
  // Popped last, because w refers to the stack's own entry and its buffer goes with it.
  WindowStack.pop_back();
}

void WindowStackInit() {
  WindowStack.clear();
}

}  // namespace tome
