// Redrawing whatever screen is up when the display changes size. The path: a
// wait of the keyboard finds the BIOS rows changed and calls DisplayResizedHook,
// which RedrawInit sets to FitToDisplay; that takes in the rows and calls
// RedrawScreen, which each screen sets while it is up (ScreenRedrawScope): the
// page view, the menu, the boxes and windows over them.
#pragma once

namespace tome {

// Draws the screen that is up now. Start-up sets it to the page view; a screen
// that covers the page sets its own while it is shown and puts the previous one
// back when it ends.
inline void (*RedrawScreen)() = [] {};

// Power-on: no screen to redraw yet, and FitToDisplay called on every resize.
void RedrawInit();
// Takes in the display's new row count and redraws.
void FitToDisplay();

// Sets RedrawScreen for the lifetime of a screen.
class ScreenRedrawScope {
 public:
  explicit ScreenRedrawScope(void (*redraw)()) : saved_(RedrawScreen) { RedrawScreen = redraw; }
  ~ScreenRedrawScope() { RedrawScreen = saved_; }
  ScreenRedrawScope(const ScreenRedrawScope&) = delete;
  ScreenRedrawScope& operator=(const ScreenRedrawScope&) = delete;

 private:
  void (*saved_)();
};

}  // namespace tome
