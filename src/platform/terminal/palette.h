// How the terminal shows the PC's attribute byte: the palette that the terminal
// allows and the look of one cell, as the SGR state that draws it.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

namespace tome {

enum class Palette {
  Monochrome,  // no colours: the monochrome adapter's meanings, as attributes
  Ansi8,       // eight colours: a bright foreground is bold, a bright background is dropped
  Ansi16,      // the terminal's own sixteen colours
  Vga256,      // the xterm colour-cube entries nearest to the VGA palette
};

// The richest palette that a terminal with these colour and pair counts can show.
Palette ChoosePalette(int colours, int pairs);
// The terminal's colour number for PC colour 0..15 (0..7 for Ansi8).
int16_t TerminalColour(Palette palette, int pcColour);

// The terminal's own foreground or background, as SGR 39 and 49 leave it.
inline constexpr int16_t DefaultColour = -1;

// What SGR sets: the colours (terminal colour numbers or DefaultColour) and attributes.
// Eight bytes without padding, compared as one word: a frame compares pens
// for every cell it weighs.
struct Pen {
  int16_t foreground = DefaultColour;
  int16_t background = DefaultColour;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  friend bool operator==(const Pen& a, const Pen& b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
  }
};
static_assert(sizeof(Pen) == sizeof(uint64_t) && std::has_unique_object_representations_v<Pen>);

struct CellLook {
  Pen pen;
  bool invisible = false;  // the character shows as a blank
  friend bool operator==(const CellLook&, const CellLook&) = default;
};
// The look of a cell with this attribute; blinking is the BIOS switch that makes
// bit 7 blink rather than brighten the background.
CellLook LookOf(uint8_t attr, Palette palette, bool blinking);

}  // namespace tome
