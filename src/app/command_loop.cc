/*
 * Reads keys one at a time and runs the function that a table lists for each, until Q returns to
 * the caller, which then shuts down. The calls after the lookup run even when the key had no
 * command, so the position row is brought up to date after such a key too. The quit question is
 * the other way out: it ends the process from within a command.
 */
#include "app/command_loop.h"

#include <string_view>

#include "app/colours.h"
#include "book/book_image.h"
#include "book/links.h"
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
#include "search/go_to_line.h"
#include "search/match_marks.h"
#include "search/pattern_search.h"
#include "search/text_search.h"

namespace tome {

namespace {

void MenuWhenThereIsOne() {
  if (MenuEntryCount() >= 2) RunMenu();
}

void MenuOrQuitQuestion() {
  if (MenuEntryCount() >= 2) {
    RunMenu();
  } else {
    QuitQuestion();
  }
}

void NewSearch() {
  SearchBook(false);
}

void RepeatSearch() {
  if (!FindString.Empty()) SearchBook(true);
}

// A command's key: an extended key by its upper-cased scan code (the comments
// name the keys whose codes give that value), an ordinary key upper-cased.
struct CommandKey {
  bool extended;
  uint8_t key;
  void (*run)();
};

// Keys are compared after UpCase, so a scan code that falls among the lower-case letters is listed
// upper-cased, or it would never match. Ctrl+Right, 0x74, arrives as 0x54, which is Shift+F1's own
// code.
constexpr CommandKey CommandKeys[] = {
    {true, scan::Up, LineUp},      // also Alt+F1
    {true, scan::Down, LineDown},  // also Alt+F9
    {true, scan::PgUp, PageUp},    // also Alt+F2
    {true, scan::PgDn, PageDown},  // also Alt+F10
    {true, scan::Home, GoToFirstLine},
    {true, scan::CtrlPgUp, GoToFirstLine},  // also Ctrl+F10
    {true, scan::End, GoToLastPage},
    {true, UpCase(scan::CtrlPgDn), GoToLastPage},  // also Shift+F3, Alt+F8
    {true, scan::Left, ColumnLeft},                // also Alt+F4
    {true, scan::Right, ColumnRight},              // also Alt+F6
    {true, scan::ShiftTab, ShiftLeft},
    {true, scan::Del, ShiftLeft},                 // also Ctrl+Left
    {true, UpCase(scan::CtrlRight), ShiftRight},  // also Shift+F1
    {true, scan::AltLeft, GoBack},
    {true, scan::AltC, NextColourScheme},
    {true, scan::F1, ShowHelp},
    {false, ' ', LineDown},
    {false, Tab, ShiftRight},
    {false, '+', NextSection},
    {false, '-', SectionBack},
    {false, 'B', ToggleMark},
    {false, 'S', SavePosition},
    {false, CtrlS, ReturnToSavedPosition},
    {false, 'L', NextLinkOnPage},
    {false, Enter, FollowSelectedLink},
    {false, Backspace, GoBack},
    {false, 'M', MenuWhenThereIsOne},
    {false, 'F', NewSearch},
    {false, 'R', RepeatSearch},
    {false, CtrlL, RepeatSearch},
    {false, '/', FindPatternForward},
    {false, '?', FindPatternBack},
    {false, 'N', RepeatPattern},
    {false, 'U', RepeatPatternOtherWay},
    {false, 'G', GoToLineOrPercent},
    {false, 'P', PrintText},
    {false, 'T', SendToFile},
    {false, 'X', ProgramMenu},
    {false, 'H', ShowHelp},
    {false, 'I', ShowInfo},
    {false, Esc, MenuOrQuitQuestion},
};

// Any other key does nothing.
void RunCommandKey(bool extended, uint8_t key) {
  for (const CommandKey& c : CommandKeys) {
    // The flag has to match too: Home's scan code, 0x47, is also the letter G.
    if (c.extended == extended && c.key == key) return c.run();
  }
}

}  // namespace

void NextColourScheme() {
  if (!IsColourDisplay()) return;
  // ColourScheme() is a reference into the header, so the choice stays in the book in memory.
  // After 18 comes 0, and a header byte beyond 18 goes to 0 as well.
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
  // The text has 17 characters from column 1 on, so this is column 15, the Y that Enter stands
  // for.
  CursorTo(static_cast<uint8_t>(Question.size() - 2), static_cast<uint8_t>(ScreenRows));
  CursorOn();
}

// The question goes on last, since it lies over the bottom row of the page view.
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
    // EndProcess does not come back to RunReader, so the closing step has to be done here.
    ShutDown();
    EndProcess(0);
  }
  CursorOff();
  ShowStatusLine();
}

void CommandLoop() {
  for (;;) {
    uint8_t key = UpCase(GetKey());
    // Copied at once, because a command may read keys of its own and change ExtendedKey before Q
    // is tested below.
    bool extended = ExtendedKey;
    ForgetMatchCount();
    if (extended && key == scan::F10) {
      // With the flag left set, M would be looked up as scan code 0x4D, the right arrow.
      ExtendedKey = false;
      extended = false;
      key = 'M';
    } else if (RepeatOnEnter) {
      // Enter repeats the search for as long as nothing but Enter follows it.
      RepeatOnEnter = !extended && key == Enter;
      if (RepeatOnEnter) key = 'R';
    }
    RunCommandKey(extended, key);
    KeepLinkHighlight();
    EndNoteAfterKey();
    ShowPosition();
    // PgDn's scan code, 0x51, is also the letter Q, hence the test of the flag.
    if (!extended && key == 'Q') return;
  }
}

}  // namespace tome
