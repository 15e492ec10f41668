/*
 * Pins down how a PC text attribute byte becomes what a terminal can display. The tests start with
 * single colour numbers and the choice of palette from a terminal's colour and pair counts, then
 * cover whole attributes through LookOf. The colour cases build their expected pens with
 * TerminalColour, so they rely on the first two tests for the colour numbers themselves. The last
 * test sweeps the attribute values to check which colours a palette may ask for.
 */
#include "platform/terminal/palette.h"

#include <gtest/gtest.h>

namespace tome {
namespace {

// An entry is 16 + 36r + 6g + b, where each part is a cube step from 0 to 5 and 175 is step 3.
// Brown (AAh, 55h, 00h) is therefore 16 + 108 + 6 + 0 = 130.
TEST(TerminalColour, VgaPaletteUsesTheNearestColourCubeEntries) {
  // Cube levels 0, 95, 175 and 255 stand for VGA's 00h, 55h, AAh and FFh.
  const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 145, 59, 63, 83, 87, 203, 207, 227, 231};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(TerminalColour(Palette::Vga256, pc), expected[pc]) << "PC colour " << pc;
  }
}

// PC colours keep blue in bit 0 and red in bit 2, ANSI the reverse; green and the bright bit stay
// put. So 3 (cyan) becomes 6, and 11 becomes 14.
TEST(TerminalColour, SixteenColoursSwapRedAndBlueIntoAnsiOrder) {
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(TerminalColour(Palette::Ansi16, pc), expected[pc]) << "PC colour " << pc;
    // Eight colours have no bright half, so only PC colours 0 to 7 are compared here; LookOf shows
    // a bright foreground as bold instead.
    if (pc < 8) {
      EXPECT_EQ(TerminalColour(Palette::Ansi8, pc), expected[pc]) << "PC colour " << pc;
    }
  }
}

// A palette needs a pair for each foreground with each background: 16 x 16 = 256 for sixteen
// colours, 8 x 8 = 64 for eight. One pair short, as with 63, drops to the next palette down.
TEST(ChoosePalette, TakesTheRichestPaletteThatColoursAndPairsAllow) {
  struct Case {
    int colours, pairs;
    Palette expected;
  };
  const Case cases[] = {
      {256, 65536, Palette::Vga256},  // xterm-256color, tmux-256color
      {256, 256, Palette::Vga256},    //
      {256, 64, Palette::Ansi8},      // too few pairs for sixteen colours
      {88, 7744, Palette::Ansi16},    // rxvt-88color
      {16, 256, Palette::Ansi16},     // xterm-16color
      {16, 64, Palette::Ansi8},       //
      {8, 64, Palette::Ansi8},        // screen, linux
      {8, 63, Palette::Monochrome},   //
      {0, 0, Palette::Monochrome},    // vt100
      {-1, -1, Palette::Monochrome},  // terminfo without the capabilities
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChoosePalette(c.colours, c.pairs), c.expected)
        << c.colours << " colours, " << c.pairs << " pairs";
  }
}

// The pen of a PC foreground and background in a palette.
Pen PcColours(Palette palette, int foreground, int background) {
  return {.foreground = TerminalColour(palette, foreground),
          .background = TerminalColour(palette, background)};
}

TEST(LookOf, ColourAttributesFollowTheBlinkSwitchAndThePalette) {
  struct Case {
    uint8_t attr;
    Palette palette;
    bool blinking;
    int foreground, background;  // PC colours
    bool bold = false;
    bool blink = false;
  };
  // Bit 7 is either blink or a bright background, depending on the switch. 9Fh has foreground 15
  // and background bits 1: with blinking off the background is 1 + 8 = 9, with it on the
  // background stays 1 and the cell blinks.
  const Case cases[] = {
      {0x1F, Palette::Vga256, false, 15, 1},
      {0x9F, Palette::Vga256, false, 15, 9},  // bright blue background
      {0x9F, Palette::Vga256, true, 15, 1, false, true},
      {0x70, Palette::Ansi16, false, 0, 7},
      {0xF0, Palette::Ansi16, false, 0, 15},
      {0x0E, Palette::Ansi8, false, 6, 0, true},  // yellow is bold brown
      {0x9F, Palette::Ansi8, false, 7, 1, true},  // bright background dropped
      {0x9F, Palette::Ansi8, true, 7, 1, true, true},
      {0x00, Palette::Vga256, false, 0, 0},
  };
  for (const Case& c : cases) {
    Pen pen = PcColours(c.palette, c.foreground, c.background);
    pen.bold = c.bold;
    pen.blink = c.blink;
    // CellLook{pen} leaves invisible unset, so 00h must come out as black on black, not as a
    // hidden cell.
    EXPECT_EQ(LookOf(c.attr, c.palette, c.blinking), CellLook{pen})
        << "attribute " << std::hex << int(c.attr) << " palette " << int(c.palette) << " blinking "
        << c.blinking;
  }
}

TEST(LookOf, MonochromeShowsTheMonochromeAdapterMeanings) {
  struct Case {
    uint8_t attr;
    bool blinking;
    CellLook expected;
  };
  // Foreground bits 1 mean underline, and 70h means reverse. The hidden cases ignore bits 3 and 7,
  // so 08h, 80h and 88h show nothing, without bold or blink.
  const Case cases[] = {
      {0x07, false, {}},
      {0x0F, false, {.pen = {.bold = true}}},
      {0x70, false, {.pen = {.reverse = true}}},
      {0x78, false, {.pen = {.bold = true, .reverse = true}}},
      {0x01, false, {.pen = {.underline = true}}},
      {0x09, false, {.pen = {.bold = true, .underline = true}}},
      {0x00, false, {.pen = {}, .invisible = true}},
      {0x08, false, {.pen = {}, .invisible = true}},
      {0x80, true, {.pen = {}, .invisible = true}},
      {0x88, false, {.pen = {}, .invisible = true}},
      {0x87, true, {.pen = {.blink = true}}},
      {0x87, false, {}},
      {0x1F, false, {.pen = {.bold = true}}},  // colours mean nothing to it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookOf(c.attr, Palette::Monochrome, c.blinking), c.expected)
        << "attribute " << std::hex << int(c.attr) << " blinking " << c.blinking;
  }
}

// The frame erases only in the terminal's default background where the terminal
// has no bce; that is safe because a colour palette never asks for a default.
TEST(LookOf, ColourPalettesUseOnlyColoursTheTerminalHas) {
  const struct {
    Palette palette;
    int colours;
  } palettes[] = {{Palette::Ansi8, 8}, {Palette::Ansi16, 16}, {Palette::Vga256, 256}};
  for (auto [palette, colours] : palettes) {
    for (bool blinking : {false, true}) {
      // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
      for (int attr = 0; attr < 256; ++attr) {
        Pen pen = LookOf(static_cast<uint8_t>(attr), palette, blinking).pen;
        EXPECT_GE(pen.foreground, 0) << attr;
        EXPECT_LT(pen.foreground, colours) << attr;
        EXPECT_GE(pen.background, 0) << attr;
        EXPECT_LT(pen.background, colours) << attr;
        EXPECT_FALSE(pen.reverse || pen.underline) << attr;
      }
    }
  }
  for (int attr = 0; attr < 256; ++attr) {
    // Even 70h keeps both default colours, since its inverse look is carried by the reverse flag
    // alone.
    Pen pen = LookOf(static_cast<uint8_t>(attr), Palette::Monochrome, false).pen;
    EXPECT_EQ(pen.foreground, DefaultColour) << attr;
    EXPECT_EQ(pen.background, DefaultColour) << attr;
  }
}

}  // namespace
}  // namespace tome
