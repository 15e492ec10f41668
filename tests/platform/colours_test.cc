/*
 * Checks how PC text attributes become terminal colours, pairs and looks, mostly against tables of
 * values worked out by hand. One test picks the palette from the number of colours and pairs, and
 * others follow an attribute through that palette to its look. The last test joins the steps: the
 * pair LookOf gives an attribute must lie within PairCount, and ColoursOfPair must turn it back
 * into the colours TerminalColour gives. No terminal is needed and the tests share no state.
 */
#include "platform/terminal/colours.h"

#include <gtest/gtest.h>

namespace tome {
namespace {

// A cube entry is 16 + 36 * red + 6 * green + blue, where the four levels used are steps 0, 1, 3
// and 5. Brown, PC colour 6, is AAh, 55h, 00h, so 16 + 36 * 3 + 6 * 1 + 0 = 130.
TEST(TerminalColour, VgaPaletteUsesTheNearestColourCubeEntries) {
  // Cube levels 0, 95, 175 and 255 stand for VGA's 00h, 55h, AAh and FFh.
  const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 145, 59, 63, 83, 87, 203, 207, 227, 231};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(TerminalColour(Palette::Vga256, pc), expected[pc]) << "PC colour " << pc;
  }
}

TEST(TerminalColour, SixteenColoursSwapRedAndBlueIntoAnsiOrder) {
  // The PC keeps blue in bit 0 and red in bit 2, ANSI the reverse. So 1 becomes 4 and 6 becomes 3,
  // while bit 3 stays: 9 becomes 12.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(TerminalColour(Palette::Ansi16, pc), expected[pc]) << "PC colour " << pc;
    if (pc < 8) {
      EXPECT_EQ(TerminalColour(Palette::Ansi8, pc), expected[pc]) << "PC colour " << pc;
    }
  }
}

TEST(ChoosePalette, TakesTheRichestPaletteThatColoursAndPairsAllow) {
  struct Case {
    int colours, pairs;
    Palette expected;
  };
  // A palette needs a pair for each foreground on each background: 16 * 16 = 256 or 8 * 8 = 64.
  // One pair short, as with 63, and it falls to the next poorer palette, however many colours
  // there are.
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

TEST(LookOf, ColourAttributesFollowTheBlinkSwitchAndThePalette) {
  struct Case {
    uint8_t attr;
    Palette palette;
    bool blinking;
    CellLook expected;
  };
  // The pair is background * colours per side + foreground. Bit 7 is either the background's
  // brightness or blink: 9Fh gives background 9 with blinking off, but background 1 and blink with
  // it on. With eight colours a bright foreground becomes bold, so 0Eh is 14 - 8 = 6 in bold.
  const Case cases[] = {
      {0x1F, Palette::Vga256, false, {.pair = 1 * 16 + 15}},
      {0x9F, Palette::Vga256, false, {.pair = 9 * 16 + 15}},  // bright blue background
      {0x9F, Palette::Vga256, true, {.pair = 1 * 16 + 15, .blink = true}},
      {0x70, Palette::Ansi16, false, {.pair = 7 * 16}},
      {0xF0, Palette::Ansi16, false, {.pair = 15 * 16}},
      {0x0E, Palette::Ansi8, false, {.pair = 6, .bold = true}},  // yellow is bold brown
      {0x9F,
       Palette::Ansi8,
       false,
       {.pair = 1 * 8 + 7, .bold = true}},  // bright background dropped
      {0x9F, Palette::Ansi8, true, {.pair = 1 * 8 + 7, .bold = true, .blink = true}},
      {0x00, Palette::Vga256, false, {.pair = 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookOf(c.attr, c.palette, c.blinking), c.expected)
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
  // Black on black stays invisible whatever the bright and blink bits say. Only a foreground of 1
  // on black underlines, so 1Fh keeps just its bright bit, as bold.
  const Case cases[] = {
      {0x07, false, {}},
      {0x0F, false, {.bold = true}},
      {0x70, false, {.reverse = true}},
      {0x78, false, {.bold = true, .reverse = true}},
      {0x01, false, {.underline = true}},
      {0x09, false, {.bold = true, .underline = true}},
      {0x00, false, {.invisible = true}},
      {0x08, false, {.invisible = true}},
      {0x80, true, {.invisible = true}},
      {0x88, false, {.invisible = true}},
      {0x87, true, {.blink = true}},
      {0x87, false, {}},
      {0x1F, false, {.bold = true}},  // colours mean nothing to it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookOf(c.attr, Palette::Monochrome, c.blinking), c.expected)
        << "attribute " << std::hex << int(c.attr) << " blinking " << c.blinking;
  }
}

// The pairs a session sets up must hold exactly the colours that LookOf asks for.
TEST(ColourPairs, EveryAttributeFindsItsColoursInItsPair) {
  for (Palette palette : {Palette::Ansi8, Palette::Ansi16, Palette::Vga256}) {
    int coloursPerSide = palette == Palette::Ansi8 ? 8 : 16;
    for (int attr = 0; attr < 256; ++attr) {
      // With blinking off, bit 7 belongs to the background, so the whole high nibble can be
      // compared as a colour.
      CellLook look = LookOf(static_cast<uint8_t>(attr), palette, false);
      ASSERT_GE(look.pair, 0);
      ASSERT_LT(look.pair, PairCount(palette));
      // Eight colours fold 8 to 15 onto 0 to 7, as brightness is not part of a pair there.
      // Attribute 9Fh then expects PC colours 7 and 1.
      PairColours expected{TerminalColour(palette, (attr & 0x0F) % coloursPerSide),
                           TerminalColour(palette, (attr >> 4) % coloursPerSide)};
      EXPECT_EQ(ColoursOfPair(palette, look.pair), expected)
          << "attribute " << std::hex << attr << " palette " << int(palette);
    }
  }
  EXPECT_EQ(PairCount(Palette::Monochrome), 0);
  EXPECT_LE(PairCount(Palette::Ansi8), 64);  // all that TERM=screen offers
}

}  // namespace
}  // namespace tome
