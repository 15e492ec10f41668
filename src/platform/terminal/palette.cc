/*
 * Turns a PC attribute byte into the pen that a terminal draws it with. ChoosePalette settles how
 * much colour the terminal can take, and LookOf then splits the byte by that palette, sending each
 * colour half through TerminalColour to a cube entry or an ANSI number. Monochrome takes its own
 * path and leaves both colours at the terminal's default.
 */
#include "platform/terminal/palette.h"

#include <algorithm>
#include <array>

namespace tome {

namespace {

// Each PC colour's red, green and blue as VGA levels 0..3 (00h, 55h, AAh, FFh).
struct Levels {
  int red, green, blue;
};
constexpr std::array<Levels, 16> VgaLevels = {{{0, 0, 0},
                                               {0, 0, 2},
                                               {0, 2, 0},
                                               {0, 2, 2},
                                               {2, 0, 0},
                                               {2, 0, 2},
                                               {2, 1, 0},  // brown: red with half green
                                               {2, 2, 2},
                                               {1, 1, 1},
                                               {1, 1, 3},
                                               {1, 3, 1},
                                               {1, 3, 3},
                                               {3, 1, 1},
                                               {3, 1, 3},
                                               {3, 3, 1},
                                               {3, 3, 3}}};
constexpr std::array<int, 4> VgaValues = {0x00, 0x55, 0xAA, 0xFF};
constexpr std::array<int, 6> CubeValues = {0, 95, 135, 175, 215, 255};

// Takes a level 0..3, not a colour value: level 2 is 170, which lies nearest to 175, so step 3.
constexpr int NearestCubeStep(int level) {
  int value = VgaValues[level];
  auto distance = [value](int step) {
    return CubeValues[step] > value ? CubeValues[step] - value : value - CubeValues[step];
  };
  int best = 0;
  for (int i = 1; i < static_cast<int>(CubeValues.size()); ++i) {
    if (distance(i) < distance(best)) best = i;
  }
  return best;
}

// Worked out when compiled: every start paints with all of them.
constexpr std::array<int16_t, 16> CubeColours = [] {
  std::array<int16_t, 16> colours{};
  for (int pc = 0; pc < 16; ++pc) {
    const Levels& c = VgaLevels[pc];
    // Brown, levels 2, 1, 0, gets steps 3, 1, 0 and so 16 + 108 + 6 + 0 = 130.
    colours[pc] = static_cast<int16_t>(16 + 36 * NearestCubeStep(c.red) +
                                       6 * NearestCubeStep(c.green) + NearestCubeStep(c.blue));
  }
  return colours;
}();

// The PC keeps blue in bit 0 and red in bit 2; ANSI the other way round.
int AnsiColour(int pcColour) {
  // Green and brightness, bits 1 and 3, stay put: brown 6 becomes 3, and light blue 9 becomes 12.
  return (pcColour & 0b1010) | ((pcColour & 1) << 2) | ((pcColour & 4) >> 2);
}

// The monochrome adapter: 00h-like attributes are invisible, 70h-like reverse,
// 01h-like underlined, bit 3 intense, whatever the other colour bits say.
CellLook MonochromeLook(uint8_t attr, bool blinking) {
  CellLook look;
  // The mask drops bits 3 and 7, so 08h, 80h and 88h are invisible too, and return before bold or
  // blink is set.
  switch (attr & 0x77) {
    case 0x00:
      look.invisible = true;
      return look;
    case 0x70:
      look.pen.reverse = true;
      break;
    case 0x01:
      look.pen.underline = true;
      break;
  }
  look.pen.bold = (attr & 0x08) != 0;
  look.pen.blink = blinking && (attr & 0x80) != 0;
  return look;
}

}  // namespace

// Both counts must suffice, richest first: 256 colours with only 64 pairs give Ansi8.
Palette ChoosePalette(int colours, int pairs) {
  if (colours >= 256 && pairs >= 256) return Palette::Vga256;
  if (colours >= 16 && pairs >= 256) return Palette::Ansi16;
  if (colours >= 8 && pairs >= 64) return Palette::Ansi8;
  return Palette::Monochrome;
}

int16_t TerminalColour(Palette palette, int pcColour) {
  // The colour indexes the table unchecked, so it must be 0..15.
  return palette == Palette::Vga256 ? CubeColours[pcColour] : AnsiColour(pcColour);
}

CellLook LookOf(uint8_t attr, Palette palette, bool blinking) {
  if (palette == Palette::Monochrome) return MonochromeLook(attr, blinking);
  CellLook look;
  int foreground = attr & 0x0F;
  int background = attr >> 4;
  if (blinking) {
    look.pen.blink = (background & 8) != 0;
    // Bit 7 is spent on blinking: 9Eh blinks on background 1, but without blinking has background
    // 9.
    background &= 7;
  }
  if (palette == Palette::Ansi8) {
    // Bold must be read before the mask removes bit 3: foreground 14 becomes bold 6, sent as 3.
    look.pen.bold = (foreground & 8) != 0;
    foreground &= 7;
    background &= 7;
  }
  look.pen.foreground = TerminalColour(palette, foreground);
  look.pen.background = TerminalColour(palette, background);
  return look;
}

}  // namespace tome
