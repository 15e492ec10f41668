/*
 * Takes the program from its first set-up to the end of the process. ProgramEntry prepares the
 * layers and calls RunReader, which sets up the view, hands over to the key loop and shuts down
 * once that returns. In StartReader the order counts: colours are loaded before the attributes
 * that depend on them, and the redraw hooks are set before the menu or page appears.
 */
#include "app/start_up.h"

#include "app/colours.h"
#include "app/command_loop.h"
#include "book/book_image.h"
#include "book/line_access.h"
#include "book/page.h"
#include "book/status_rows.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "input/line_editor.h"
#include "menu/contents_menu.h"
#include "menu/menu_table.h"
#include "output/printing.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "programs/help_screen.h"
#include "programs/program_runner.h"
#include "programs/swap.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "screen/cursor.h"
#include "screen/fills.h"
#include "screen/redraw.h"
#include "search/text_search.h"

namespace tome {

void ProgramEntry() {
  ScreenInit();
  WindowsInit();
  DetectDisplay();
  SwapInit();
  BindSwapHooks();
  RunReader();
  EndProcess(0);
}

void RunReader() {
  StartReader();
  CommandLoop();
  ShutDown();
}

void BindSwapHooks() {
  PrepareSwapHook = PrepareSwap;
  ExecSwappedHook = ExecSwapped;
  ReleaseSwapHook = ReleaseSwap;
  EmsAllowed = true;
}

void StartReader() {
  // Taken first, before the set-up below can change ConsoleAttr.
  StartAttr = ConsoleAttr;
  InitScreen();
  InitSearch();
  InitOutput();
  InsertMode = true;
  SavedTopLine = 0;
  SelectFirstStore();
  InitColours();
  LineCount = HeaderLineCount();
  ColumnOffset = 0;
  SetNormalAttr();
  if (IsColourDisplay()) {
    FoundAttr = 0x30;
    ChoosePromptAttr();
  } else {
    FoundAttr = 0x70;
    PromptAttr = 0x0F;
  }
  MarkAttr = 0x70;
  // A mark with the text's own background would not stand out: normal text of 0x70 turns it to
  // 0x07, while 0x1F leaves it at 0x70.
  if ((MarkAttr & 0xF0) == (NormalAttr & 0xF0)) MarkAttr = 0x07;
  FindHelpFile();
  FillArea(1, 1, 80, ScreenRows, 7, 0, ' ');
  CursorOff();
  TopLine = 1;
  MenuEntry = 1;
  MarkOn = MarkFollows = false;
  CurrentSection = 0;
  MarginString.Clear();
  MarginString.Append(' ', LeftMargin());
  PrepareMenu();
  RedrawScreen = RedrawPageView;
  DisplayResizedHook = FitToDisplay;
  if (MenuEntryCount() >= 2) {
    RunMenu();
  } else {
    RedrawPageView();
  }
}

}  // namespace tome
