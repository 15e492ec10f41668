// The curses screen as the backend last filled it: a shadow copy of the cells,
// so that a present puts only what changed, and the state of the cursor.
#pragma once

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/terminal/colours.h"
#include "platform/text_screen.h"

namespace tome {

class Frame {
 public:
  // The terminal's output, for what curses has no call for.
  explicit Frame(std::FILE* output) : output_(output) {}

  // Forgets what the terminal shows, which now has this many lines; the next
  // Paint puts every cell and sets the cursor afresh.
  void Forget(int lines);
  // Puts the text screen's cells that changed and places the BIOS cursor;
  // doupdate() then sends them.
  void Paint(Palette palette);
  // Moves rows firstRow..lastRow (1-based) by one, as Backend::ScrollRows asks.
  void Scroll(int firstRow, int lastRow, bool insertAtTop);
  // A line of text instead of the screen (more where it does not fit), with the
  // cursor hidden.
  void ShowNotice(std::string_view text, Palette palette);
  // The cursor as the terminal had it: visible, in its usual shape.
  void RestoreCursor();

 private:
  void PlaceCursor(int rowsShown);
  void ShowCursor(bool visible);

  std::FILE* output_;
  int lines_ = 0;
  std::vector<std::optional<Cell>> shown_;  // lines_ rows of ScreenColumns; nullopt: not known
  bool blinking_ = false;
  std::optional<bool> cursorVisible_;
  std::optional<int> cursorStyle_;
};

}  // namespace tome
