#include "app/command_loop.h"

#include <string_view>

#include "app/colours.h"
#include "book/book_image.h"
#include "book/moves.h"
#include "book/page.h"
#include "book/status_rows.h"
#include "input/keys.h"
#include "input/prompts.h"
#include "menu/contents_menu.h"
#include "output/printing.h"
#include "output/send_to_file.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "programs/help_screen.h"
#include "programs/info_screen.h"
#include "programs/program_lines.h"
#include "screen/adapter.h"
#include "screen/cursor.h"
#include "screen/redraw.h"
#include "search/text_search.h"

namespace tome {

namespace {

// Extended keys by their upper-cased scan code; the comments name the keys
// whose codes give that value.
void RunExtendedKey(uint8_t key) {
  switch (key) {
    case scan::Up:  // also Alt+F1
      LineUp();
      break;
    case scan::Down:  // also Alt+F9
      LineDown();
      break;
    case scan::PgUp:  // also Alt+F2
      PageUp();
      break;
    case scan::PgDn:  // also Alt+F10
      PageDown();
      break;
    case scan::Home:
    case scan::CtrlPgUp:  // also Ctrl+F10
      GoToFirstLine();
      break;
    case scan::End:
    case UpCase(scan::CtrlPgDn):  // also Shift+F3, Alt+F8
      GoToLastPage();
      break;
    case scan::Left:  // also Alt+F4
      ColumnLeft();
      break;
    case scan::Right:  // also Alt+F6
      ColumnRight();
      break;
    case scan::ShiftTab:
    case scan::Del:  // also Ctrl+Left
      ShiftLeft();
      break;
    case UpCase(scan::CtrlRight):  // also Shift+F1
      ShiftRight();
      break;
    case scan::AltC:
      NextColourScheme();
      break;
    case scan::F1:
      ShowHelp();
      break;
    default:
      break;
  }
}

void RunOrdinaryKey(uint8_t key) {
  switch (key) {
    case ' ':
      LineDown();
      break;
    case Tab:
      ShiftRight();
      break;
    case '+':
      NextSection();
      break;
    case '-':
      SectionBack();
      break;
    case 'B':
      ToggleMark();
      break;
    case 'S':
      SavePosition();
      break;
    case CtrlS:
      ReturnToSavedPosition();
      break;
    case 'M':
      if (MenuEntryCount() >= 2) RunMenu();
      break;
    case 'F':
      SearchBook(false);
      break;
    case 'R':
    case CtrlL:
      if (!FindString.Empty()) SearchBook(true);
      break;
    case 'P':
      PrintText();
      break;
    case 'T':
      SendToFile();
      break;
    case 'X':
      ProgramMenu();
      break;
    case 'H':
      ShowHelp();
      break;
    case 'I':
      ShowInfo();
      break;
    case Esc:
      if (MenuEntryCount() >= 2) {
        RunMenu();
      } else {
        QuitQuestion();
      }
      break;
    default:
      break;
  }
}

}  // namespace

void NextColourScheme() {
  if (!IsColourDisplay()) return;
  ColourScheme() = ColourScheme() >= ColourSchemeCount - 1 ? 0 : ColourScheme() + 1;
  LoadColourScheme(ColourScheme());
  ChoosePromptAttr();
  ShowStatusLine();
  ShowPage();
}

namespace {

constexpr std::string_view Question = "  Quit? (Y/N) Y  ";

void AskToQuit() {
  CursorTo(1, static_cast<uint8_t>(ScreenRows));
  ConsoleAttr = MakeAttr(7, 0);
  FastWriteHere(Question);
  CursorTo(static_cast<uint8_t>(Question.size() - 2), static_cast<uint8_t>(ScreenRows));
  CursorOn();
}

void RedrawWithQuestion() {
  RedrawPageView();
  AskToQuit();
}

}  // namespace

void QuitQuestion() {
  ScreenRedrawScope redraw(RedrawWithQuestion);
  AskToQuit();
  uint8_t key;
  do {
    key = UpCase(GetKey());
  } while (key != Enter && key != Esc && key != 'N' && key != 'Y');
  if (key == Enter || key == 'Y') {
    ShutDown();
    EndProcess(0);
  }
  CursorOff();
  ShowStatusLine();
}

void CommandLoop() {
  for (;;) {
    uint8_t key = UpCase(GetKey());
    bool extended = ExtendedKey;
    if (extended && key == scan::F10) {
      ExtendedKey = false;
      extended = false;
      key = 'M';
    } else if (RepeatOnEnter) {
      // Enter repeats the search for as long as nothing but Enter follows it.
      RepeatOnEnter = !extended && key == Enter;
      if (RepeatOnEnter) key = 'R';
    }
    if (extended) {
      RunExtendedKey(key);
    } else {
      RunOrdinaryKey(key);
    }
    ShowPosition();
    if (!extended && key == 'Q') return;
  }
}

}  // namespace tome
