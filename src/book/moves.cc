/*
 * Moves the view by changing TopLine or ColumnOffset and then redrawing. LineUp and LineDown
 * scroll the screen and draw just the freed row, unless MarkFollows is set; the other moves redraw
 * the page. Line, page and section moves call ExtendMark before drawing, because ShowLine takes
 * the marked range from what it sets.
 */
#include "book/moves.h"

#include "book/book_image.h"
#include "book/line_access.h"
#include "book/page.h"
#include "book/sections.h"
#include "book/view_state.h"
#include "platform/console.h"
#include "screen/adapter.h"

namespace tome {

namespace {

constexpr int MaxColumnBeforeMove = 185;

void ShowMoved() {
  ExtendMark();
  ShowPage();
}

bool LastLineOnPage() {
  return TopLine + ScreenRows - 3 >= LineCount;
}

}  // namespace

// The window leaves out row 1 and the last row, so the status rows stay put while the text shifts.
void ScrollTextArea(bool insertAtTop) {
  SetNormalAttr();
  ConsoleWindow(1, 2, 80, static_cast<uint8_t>(ScreenRows - 1));
  if (insertAtTop) {
    ConsoleInsertLine();
  } else {
    ConsoleDeleteLine();
  }
  ConsoleFullWindow();
}

void LineUp() {
  if (TopLine <= 1) return;
  ScrollTextArea(true);
  --TopLine;
  ExtendMark();
  // A following block changes its range with the view, so rows besides the new one may need other
  // colours.
  if (MarkFollows) {
    ShowPage();
  } else {
    ShowLine(TopLine, 2);
  }
}

void LineDown() {
  if (LastLineOnPage()) return;
  ScrollTextArea(false);
  ++TopLine;
  ExtendMark();
  if (MarkFollows) {
    ShowPage();
  } else {
    ShowLine(TopLine + ScreenRows - 3, ScreenRows - 1);
  }
}

void PageDown() {
  if (LastLineOnPage()) return;
  // One line stays in view: 25 screen rows show 23 lines, and the page moves by 22.
  TopLine += ScreenRows - 3;
  ShowMoved();
}

void PageUp() {
  if (TopLine <= 1) return;
  TopLine = TopLine < ScreenRows - 2 ? 1 : TopLine - (ScreenRows - 3);
  ShowMoved();
}

void GoToFirstLine() {
  TopLine = 1;
  ShowMoved();
}

void GoToLastPage() {
  if (ScreenRows - 2 >= LineCount) return;
  TopLine = LineCount - (ScreenRows - 3);
  ShowMoved();
}

void ColumnLeft() {
  if (ColumnOffset <= 0) return;
  --ColumnOffset;
  ShowPage();
}

void ColumnRight() {
  // The limit is tested before the step, so single steps stop at 186, while ShiftRight can go from
  // 185 to 193.
  if (ColumnOffset > MaxColumnBeforeMove) return;
  ++ColumnOffset;
  ShowPage();
}

void ShiftLeft() {
  ColumnOffset = ColumnOffset < 8 ? 0 : ColumnOffset - 8;
  ShowPage();
}

void ShiftRight() {
  if (ColumnOffset > MaxColumnBeforeMove) return;
  ColumnOffset += 8;
  ShowPage();
}

void NextSection() {
  int s = SectionCount();
  if (s == 0) return;
  // Called for CurrentSection, which it sets; the start it returns isn't needed here.
  CurrentSectionStart();
  if (CurrentSection >= s) return;
  TopLine = SectionStarts(CurrentSection + 1);
  ShowMoved();
}

void SectionBack() {
  if (SectionCount() <= 1) {
    TopLine = 1;
  } else {
    int start = CurrentSectionStart();
    if (TopLine != start) {
      TopLine = start;
    } else if (CurrentSection > 1) {
      TopLine = SectionStarts(CurrentSection - 1);
    }
  }
  ShowMoved();
}

void SavePosition() {
  SavedTopLine = TopLine;
  SavedColumnOffset = ColumnOffset;
}

void ReturnToSavedPosition() {
  if (SavedTopLine == 0) return;
  TopLine = SavedTopLine;
  ColumnOffset = SavedColumnOffset;
  ShowPage();
}

void ToggleMark() {
  if (MarkOn) {
    MarkOn = false;
  } else {
    MarkOn = MarkFollows = true;
    MarkAnchor = LastVisibleLine();
    MarkFirst = MarkLast = MarkAnchor;
  }
  ShowPage();
}

}  // namespace tome
