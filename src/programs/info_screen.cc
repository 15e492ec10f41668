#include "programs/info_screen.h"

#include <algorithm>

#include "book/book_image.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "programs/help_screen.h"
#include "screen/adapter.h"
#include "screen/frames.h"
#include "screen/redraw.h"
#include "screen/windows.h"

namespace tome {

namespace {

constexpr int FullHeight = 15;
constexpr int FullTop = 6;

int InfoLineCount() {
  // More than the ten slots cannot be shown: the count would read past them.
  return std::min<int>(HeaderByte(header::InfoLineCount), MaxInfoLines);
}

std::string_view InfoLine(int i) {
  return HeaderString(InfoLineOffset(static_cast<std::size_t>(i)), header::InfoLineCapacity);
}

// What the screen below the window draws when the display changes size.
void (*screenBelow)() = nullptr;

void OpenInfoWindow() {
  uint8_t fore, back;
  BoxColours(fore, back);
  InfoWindowRows w = InfoWindowFor(ScreenRows, InfoLineCount());
  OpenWindow(8, w.top, 72, w.bottom, fore, back, 1);
  ConsoleAttr = MakeAttr(fore, back);
  for (int i = 1; i <= w.lines; ++i) {
    CentreString(10, 70, w.firstLine + i - 1, fore, back, InfoLine(i));
  }
}

// The cells saved for the old size are of no use: the page is drawn anew at
// the new size and the window opened over it again.
void RedrawInfo() {
  CloseWindow();
  screenBelow();
  OpenInfoWindow();
}

}  // namespace

InfoWindowRows InfoWindowFor(int screenRows, int infoLines) {
  // The lines, the frame and the two status rows.
  int rowsNeeded = std::max(MinScreenRows, infoLines + 4);
  if (screenRows > FullTop + FullHeight - 1) {
    return {FullTop, FullTop + FullHeight - 1, FullTop + 2, infoLines, rowsNeeded};
  }
  int between = std::max(screenRows - 2, 2);
  int height = std::min(FullHeight, between);
  int top = 2 + (between - height) / 2;
  int inside = height - 2;
  int lines = std::min(infoLines, inside);
  int gap = inside - lines >= 1 ? 1 : 0;
  return {top, top + height - 1, top + 1 + gap, lines, rowsNeeded};
}

void ShowInfo() {
  screenBelow = RedrawScreen;
  ScreenRedrawScope redraw(RedrawInfo);
  RowsNeededScope rows(InfoWindowFor(ScreenRows, InfoLineCount()).rowsNeeded);
  OpenInfoWindow();
  GetKey();
  CloseWindow();
  SetNormalAttr();
}

}  // namespace tome
