// The shortest sequences that take the terminal's cursor and pen from what they
// are to what the next cell needs, and what a cell looks like once written.
#pragma once

#include <optional>
#include <string>

#include "platform/terminal/palette.h"
#include "platform/terminal/terminfo_strings.h"

namespace tome {

// Where the terminal's cursor is, as far as the output so far tells.
struct CursorState {
  int row = 0;
  int col = 0;
  bool known = false;
  // The last column was just written and the cursor waits there to wrap (xenl).
  bool wrapPending = false;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

// The rows of a scrolling region other than the whole screen, 0-based.
struct Margins {
  int top;
  int bottom;
  bool operator==(const Margins&) const = default;
};

// The shortest of the terminal's absolute and relative moves, or nothing when
// the cursor is there already. Within `margins`, no relative move passes a
// margin: it would stop there, or scroll the region.
std::string CursorMove(const TerminfoStrings& t, const CursorState& from, int row, int col,
                       const std::optional<Margins>& margins = std::nullopt);

// A cell as the eye sees it. A blank shows only its background, so its
// foreground, bold and blink are dropped, and reverse video over two colours is
// the colours swapped: cells that look the same are equal.
struct Shown {
  char32_t glyph = U' ';
  Pen pen;
  // Without a branch: pages compare cells that differ at random.
  friend bool operator==(const Shown& a, const Shown& b) {
    return (a.glyph == b.glyph) & (a.pen == b.pen);
  }
};

// Reverse video over two colours of the pen's own looks like the two swapped.
// With the terminal's own colours, bold, blink or underline, terminals differ
// in what reverse shows, so such pens are never swapped.
inline bool Swappable(const Pen& pen) {
  return pen.foreground != DefaultColour && pen.background != DefaultColour && !pen.bold &&
         !pen.blink && !pen.underline;
}

// A space whose pen shows nothing but its background.
inline bool IsBlank(const Shown& cell) {
  return (cell.glyph == U' ') & !cell.pen.underline & !cell.pen.reverse;
}

inline Shown Displayed(char32_t glyph, const Pen& pen) {
  Shown shown{glyph, pen};
  if (pen.reverse && Swappable(pen)) {
    shown.pen = Pen{.foreground = pen.background, .background = pen.foreground};
  }
  if (IsBlank(shown)) shown.pen = Pen{.background = shown.pen.background};
  return shown;
}

// Whether a glyph drawn in the pen looks like the cell.
inline bool Shows(const Pen& pen, const Shown& cell) {
  return pen == cell.pen || Displayed(cell.glyph, pen) == cell;
}

// SGR from one pen to another (nullopt: not known), with what both have in
// common left alone and the parts joined into one sequence where they allow.
std::string PenChange(const TerminfoStrings& t, const std::optional<Pen>& from, const Pen& to);

// The pen to draw a cell with, and the bytes that set it: the pen as it is when
// it shows the cell, else the cell's own, keeping what a blank does not show.
// mayReverse: the cell's colours swapped under reverse video will do where
// that is shorter; not for a pen to erase with, as erasing in reverse leaves
// what terminals disagree on.
struct PenChoice {
  Pen pen;
  std::string bytes;
};
PenChoice ChoosePen(const TerminfoStrings& t, const std::optional<Pen>& current, const Shown& cell,
                    bool mayReverse = false);

}  // namespace tome
