#include "app/start_up.h"

#include <sstream>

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
#include "platform/dos_services.h"
#include "platform/keyboard.h"
#include "platform/video_bios.h"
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
  RunReader();
  EndProcess(0);
}

void RunReader() {
  StartReader();
  CommandLoop();
  ShutDown();
}

void FindHelpFile() {
  HelpFound = false;
  HelpPath.Clear();
  std::string dirs = "." + std::string(1, ':') + GetEnv("PATH");
  std::istringstream list(dirs);
  for (std::string dir; std::getline(list, dir, ':');) {
    if (dir.empty()) continue;
    std::string candidate = dir + "/HELP.DOC";
    if (!FileExists(candidate)) continue;
    std::string full = FullPath(candidate);
    // A path longer than the field holds could not be opened again.
    if (full.size() > String80::MaxLength()) continue;
    HelpFound = true;
    HelpPath = String80(full);
    return;
  }
}

void StartReader() {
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
