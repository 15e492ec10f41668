#include "app/start_up.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/colours.h"
#include "app/command_loop.h"
#include "app/page_view.h"
#include "app/status_rows.h"
#include "book/book_image.h"
#include "book/line_access.h"
#include "book/page.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "input/line_editor.h"
#include "menu/contents_menu.h"
#include "menu/menu_table.h"
#include "platform/keyboard.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/dos_services.h"
#include "platform/video_bios.h"
#include "screen/adapter.h"
#include "screen/cursor.h"
#include "screen/fills.h"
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

void InitScreen() {
  if (VideoModeNow() > 7) SetVideoMode(3);
  ScreenRows = RowsMinusOne() + 1;
  ConsoleFullWindow();
  if (!IsColourDisplay()) {
    DisplayClass = 1;
  } else {
    DisplayClass = HasEgaOrVga() ? 3 : 2;
  }
  BlinkOff(DisplayClass);
  CursorOff();
}

void FindHelpFile() {
  HelpFound = false;
  HelpPath.Clear();
  std::vector<std::string> dirs{"."};
  std::string path = GetEnv("PATH");
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = std::min(path.find(':', start), path.size());
    dirs.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  // An installed reader finds its help in the share folder beside its bin folder.
  std::string own = ProgramFolder();
  if (!own.empty()) dirs.push_back(own + "/../share/tome");
  for (const std::string& dir : dirs) {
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
  DisplayResizedHook = FitToDisplay;
  if (MenuEntryCount() >= 2) {
    RunMenu();
  } else {
    RedrawPageView();
  }
}

void ShutDown() {
  BlinkOn(DisplayClass);
  CursorOn();
  ConsoleAttr = StartAttr;
  ConsoleFullWindow();
  ConsoleClear();
}

}  // namespace tome
