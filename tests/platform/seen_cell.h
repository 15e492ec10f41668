// What the eye sees of a cell, on the model terminal and as a text screen's
// cell should look, for the checks that the terminal shows the text screen.
#pragma once

#include <string>
#include <utility>

#include "format/cp437.h"
#include "platform/terminal/palette.h"
#include "platform/text_screen.h"
#include "vt_screen.h"

namespace tome {

// The colours after reverse video (the terminal's own two colours kept apart)
// and the attributes; a blank shows only its background.
struct Seen {
  static constexpr int DefaultForeground = -1;
  static constexpr int DefaultBackground = -2;
  bool blank;
  int foreground;
  int background;
  bool bold, blink, underline;
  friend bool operator==(const Seen& a, const Seen& b) {
    if (a.blank != b.blank || a.background != b.background) return false;
    return a.blank || (a.foreground == b.foreground && a.bold == b.bold && a.blink == b.blink &&
                       a.underline == b.underline);
  }
};

inline Seen SeenOf(char32_t ch, int foreground, int background, bool bold, bool blink,
                   bool underline, bool reverse) {
  if (foreground == DefaultColour) foreground = Seen::DefaultForeground;
  if (background == DefaultColour) background = Seen::DefaultBackground;
  if (reverse) std::swap(foreground, background);
  return {ch == U' ' && !underline, foreground, background, bold, blink, underline};
}

inline Seen SeenOf(const VtCell& c) {
  return SeenOf(c.ch, c.foreground, c.background, c.bold, c.blink, c.underline, c.reverse);
}

// The character a cell shows: its glyph, or a blank where the attribute hides it.
inline char32_t ExpectedGlyph(Cell cell, Palette palette, bool blinking) {
  return LookOf(cell.attr, palette, blinking).invisible ? U' ' : Cp437ToUnicode(cell.ch);
}

inline Seen ExpectedSeen(Cell cell, Palette palette, bool blinking) {
  const Pen& p = LookOf(cell.attr, palette, blinking).pen;
  return SeenOf(ExpectedGlyph(cell, palette, blinking), p.foreground, p.background, p.bold, p.blink,
                p.underline, p.reverse);
}

inline std::string Describe(const Seen& s) {
  return std::string(s.blank ? "blank" : "glyph") + " fg " + std::to_string(s.foreground) + " bg " +
         std::to_string(s.background) + (s.bold ? " bold" : "") + (s.blink ? " blink" : "") +
         (s.underline ? " underline" : "");
}

}  // namespace tome
