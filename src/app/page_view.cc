/*
 * Paints the page view, and after a display size change updates ScreenRows and the window before
 * redrawing.
 */
#include "app/page_view.h"

#include "app/start_up.h"
#include "app/status_rows.h"
#include "book/page.h"
#include "platform/console.h"
#include "platform/video_bios.h"

namespace tome {

void RedrawPageView() {
  ShowStatusLine();
  ShowPage();
}

void FitToDisplay() {
  ScreenRows = RowsMinusOne() + 1;
  ConsoleFullWindow();
  RedrawScreen();
}

}  // namespace tome
