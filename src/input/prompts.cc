#include "input/prompts.h"

#include "book/status_rows.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "input/line_editor.h"
#include "platform/console.h"
#include "platform/text_screen.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "screen/cursor.h"
#include "screen/direct_write.h"
#include "screen/redraw.h"

namespace tome {

namespace {

constexpr int LineFieldWidth = 37;

// The text on the bottom row while a message or question waits, and how many
// columns back from its end the cursor stands (0: no cursor).
ShortString<ScreenColumns> shownText;
int cursorBack = 0;

// What a redraw of the screen draws under the prompt.
void (*screenBelow)() = nullptr;

void DrawShownText() {
  PutString(1, ScreenRows, PromptAttr, shownText);
  if (cursorBack > 0) {
    CursorTo(static_cast<uint8_t>(shownText.Length() + 1 - cursorBack),
             static_cast<uint8_t>(ScreenRows));
  }
}

void RedrawWithText() {
  screenBelow();
  DrawShownText();
}

void RedrawWithLine() {
  screenBelow();
  RedrawPromptEdit(static_cast<uint8_t>(ScreenRows));
}

// While a prompt waits, a redraw of the screen (the display changed size)
// draws what lay below the prompt and then the prompt on the new bottom row.
class PromptOnScreen {
 public:
  explicit PromptOnScreen(void (*redraw)()) : savedBelow_(screenBelow), saved_(RedrawScreen) {
    screenBelow = RedrawScreen;
    RedrawScreen = redraw;
  }
  ~PromptOnScreen() {
    RedrawScreen = saved_;
    screenBelow = savedBelow_;
  }
  PromptOnScreen(const PromptOnScreen&) = delete;
  PromptOnScreen& operator=(const PromptOnScreen&) = delete;

 private:
  void (*savedBelow_)();
  void (*saved_)();
};

}  // namespace

void FastWriteHere(std::string_view s) {
  if (s.empty()) return;
  uint8_t x = CursorX();
  uint8_t y = CursorY();
  PutString(x, y, ConsoleAttr, s);
  CursorTo(static_cast<uint8_t>(x + s.size()), y);
}

void PressAnyKey(std::string_view msg) {
  // Cut to the row: a longer text would run on past the bottom of the screen.
  shownText = ShortString<ScreenColumns>("  ");
  shownText.Append(msg.substr(0, 80));
  shownText.Append(".  Press any key.  ");
  cursorBack = 0;
  PromptOnScreen prompt(RedrawWithText);
  DrawShownText();
  GetKey();
  ShowStatusLine();
}

uint8_t AskChoice(std::string_view text, std::string_view accepted) {
  shownText = ShortString<ScreenColumns>(text);
  cursorBack = 2;
  PromptOnScreen prompt(RedrawWithText);
  ConsoleAttr = PromptAttr;
  CursorTo(1, static_cast<uint8_t>(ScreenRows));
  FastWriteHere(shownText);
  CursorTo(static_cast<uint8_t>(shownText.Length() - 1), static_cast<uint8_t>(ScreenRows));
  CursorOn();
  do {
    ChoiceKey = UpCase(GetKey());
  } while (ExtendedKey || accepted.find(static_cast<char>(ChoiceKey)) == std::string_view::npos);
  CursorOff();
  return ChoiceKey;
}

void AskYesNo(std::string_view question, bool& answer) {
  ShortString<ScreenColumns> text(" ");
  text.Append(question);
  text.Append(" ? (Y/N) ");
  text.Append(answer ? "Y " : "N ");
  uint8_t key = AskChoice(text, "\rNY");
  if (key != '\r') answer = key == 'Y';
  SetNormalAttr();
  ShowStatusLine();
}

String255 AskLine(std::string_view prompt, std::string_view def, int capacity) {
  ConsoleAttr = PromptAttr;
  String255 spaced(" ");
  spaced.Append(prompt);
  String255 s(def);
  {
    PromptOnScreen onScreen(RedrawWithLine);
    PromptEdit(1, static_cast<uint8_t>(ScreenRows), LineFieldWidth, spaced, s, PromptKey, capacity);
  }
  CursorOff();
  CursorTo(1, 1);
  SetNormalAttr();
  ShowStatusLine();
  return s;
}

void PromptsInit() {
  PromptKey = ChoiceKey = 0;
  shownText.Clear();
  cursorBack = 0;
  screenBelow = nullptr;
}

}  // namespace tome
