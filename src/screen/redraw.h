// Redrawing whatever screen is up when the display changes size.
#pragma once

namespace tome {

// Draws the screen that is up now. Start-up sets it to the page view; a screen
// that covers the page sets its own while it is shown and puts the previous one
// back when it ends.
inline void (*RedrawScreen)() = [] {};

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
