#include "platform/text_screen.h"

namespace tome {

namespace {

// Blanked at run time, as the machine blanks it again when it starts: a constant
// image of a blank screen would take 40 KB of every reader's file.
std::array<Cell, ScreenCellCount> BlankScreen() {
  std::array<Cell, ScreenCellCount> screen;
  screen.fill(Cell{});
  return screen;
}

}  // namespace

std::array<Cell, ScreenCellCount> TextScreen = BlankScreen();

}  // namespace tome
