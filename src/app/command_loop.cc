#include "app/command_loop.h"

#include <string_view>

#include "app/colours.h"
#include "app/start_up.h"
#include "app/status_rows.h"
#include "book/book_image.h"
#include "book/page.h"
#include "input/keys.h"
#include "input/prompts.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "screen/adapter.h"
#include "screen/cursor.h"

namespace tome {

namespace {

constexpr uint8_t Enter = 13;
constexpr uint8_t Esc = 27;

void RunExtendedKey(uint8_t key) {
  switch (key) {
    case scan::AltC:
      NextColourScheme();
      break;
    default:
      break;
  }
}

void RunOrdinaryKey(uint8_t key) {
  switch (key) {
    case Esc:
      if (MenuEntryCount() < 2) QuitQuestion();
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

void QuitQuestion() {
  constexpr std::string_view Question = "  Quit? (Y/N) Y  ";
  CursorTo(1, static_cast<uint8_t>(ScreenRows));
  ConsoleAttr = MakeAttr(7, 0);
  FastWriteHere(Question);
  CursorTo(static_cast<uint8_t>(Question.size() - 2), static_cast<uint8_t>(ScreenRows));
  CursorOn();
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
