/*
 * Finds the program lines on the visible page and lets the user pick one to run. ProgramMenu
 * counts them: a single one is run at once, while several go through Choose, which moves a
 * highlight with MoveSelection until a key ends it. SelectedLine is shared with the redraw
 * callback, so the choice survives a change of screen size; the value TopLine - 1 stands for no
 * selection.
 */
#include "programs/program_lines.h"

#include <string_view>

#include "book/line_access.h"
#include "book/page.h"
#include "book/status_rows.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "platform/text_screen.h"
#include "programs/program_runner.h"
#include "screen/adapter.h"
#include "screen/direct_write.h"
#include "screen/redraw.h"

namespace tome {

namespace {

constexpr std::string_view SelectPrompt =
    " Select program to execute with arrow keys, Press Enter or X to execute, or Esc ";

// The page leaves out the top and bottom screen rows: with TopLine 1 and 25 rows the last line is
// 23, on row 24.
int LastPageLine() {
  return TopLine + ScreenRows - 3;
}

uint8_t PromptColours() {
  return IsColourDisplay() ? MakeAttr(14, 4) : MakeAttr(0, 7);
}
uint8_t HighlightColours() {
  return IsColourDisplay() ? MakeAttr(0, 3) : MakeAttr(0, 7);
}

void Highlight(int line) {
  PutAttr(1, line - TopLine + 2, HighlightColours(), ScreenColumns);
}

bool OnPage(int line) {
  return line >= TopLine && line <= LastPageLine();
}

// After a change of size the page is drawn anew and the highlight kept where
// its line is still on the page.
void RedrawChoice() {
  ShowStatusLine();
  ShowPage();
  PutString(1, ScreenRows, PromptColours(), SelectPrompt);
  if (OnPage(SelectedLine) && IsProgramLine(SelectedLine)) {
    Highlight(SelectedLine);
  } else {
    // The old line has left the page or is no program line, so the search starts over from the
    // top.
    SelectedLine = TopLine - 1;
    MoveSelection(SelectedLine, true);
  }
}

// The chosen line, or 0 after Esc.
int Choose() {
  ScreenRedrawScope redraw(RedrawChoice);
  PutString(1, ScreenRows, PromptColours(), SelectPrompt);
  // One before the page, so that the first step forward lands on TopLine itself.
  SelectedLine = TopLine - 1;
  MoveSelection(SelectedLine, true);
  for (;;) {
    uint8_t key = UpCase(GetKey());
    if (ExtendedKey) {
      if (key == scan::Up || key == scan::Left) MoveSelection(SelectedLine, false);
      if (key == scan::Down || key == scan::Right) MoveSelection(SelectedLine, true);
    } else if (key == Enter || key == 'X') {
      // With nothing highlighted SelectedLine is TopLine - 1, which is off the page, so Enter
      // gives 0 as Esc does.
      return OnPage(SelectedLine) ? SelectedLine : 0;
    } else if (key == Esc) {
      return 0;
    }
  }
}

}  // namespace

bool IsProgramLine(int line) {
  // Page lines can run past the end of the book, so the range is checked before the text is
  // fetched.
  if (line < 1 || line > LineCount) return false;
  String255 s;
  GetLineText(static_cast<unsigned>(line), s, true);
  if (IsCellLine || s.Length() < 2 || s.At(1) != '[' || s.At(2) != 'X') return false;
  return ReadProgramCommand(s).has_value();
}

void MoveSelection(int& line, bool forward) {
  // Draws the old line again without its highlight; the value TopLine - 1 has no line to restore.
  if (line >= TopLine) ShowLine(line, line - TopLine + 2);
  // A page without program lines leaves the highlight off rather than search forever.
  for (int steps = 0; steps <= ScreenRows; ++steps) {
    if (forward) {
      line = line >= LastPageLine() ? TopLine : line + 1;
    } else {
      line = line <= TopLine ? LastPageLine() : line - 1;
    }
    if (IsProgramLine(line)) {
      Highlight(line);
      return;
    }
  }
  // Back to the no-selection value, which OnPage refuses.
  line = TopLine - 1;
}

void ProgramMenu() {
  int count = 0;
  int first = 0;
  for (int l = TopLine; l <= LastPageLine(); ++l) {
    if (!IsProgramLine(l)) continue;
    // Keeps the topmost program line, the one that runs when the count ends at 1.
    if (count++ == 0) first = l;
  }
  int chosen = count > 1 ? Choose() : first;
  if (chosen > 0) {
    String255 text;
    GetLineText(static_cast<unsigned>(chosen), text, true);
    RunProgramLine(text);
  }
  // Drawn again on every way out, since the prompt, a message or the program may have covered the
  // page.
  ShowStatusLine();
  ShowPage();
}

void ProgramLinesInit() {
  SelectedLine = 0;
}

}  // namespace tome
