/*
 * FitToDisplay updates ScreenRows and the console window before calling RedrawScreen, so the
 * callback draws at the new height.
 */
#include "screen/redraw.h"

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/video_bios.h"
#include "screen/adapter.h"

namespace tome {

void RedrawInit() {
  RedrawScreen = [] {};
  DisplayResizedHook = FitToDisplay;
}

void FitToDisplay() {
  ScreenRows = RowsMinusOne() + 1;
  ConsoleFullWindow();
  RedrawScreen();
}

}  // namespace tome
