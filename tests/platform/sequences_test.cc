// The cursor moves and pen changes the frame sends, as xterm-256color's (and a
// few other terminals') terminfo spells them.
#include "platform/terminal/sequences.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/terminfo_strings.h"

namespace tome {
namespace {

TerminfoStrings StringsOf(const char* term) {
  std::optional<TerminfoStrings> strings = TerminfoStringsFor(term);
  if (!strings) throw std::runtime_error(std::string("no terminfo for ") + term);
  return *strings;
}

std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 27) {
      out += "\\e";
    } else if (c < 32) {
      out += "\\x" + std::to_string(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

TEST(CursorMove, TakesTheShortestWay) {
  TerminfoStrings t = StringsOf("xterm-256color");
  constexpr CursorState Unknown{};
  auto at = [](int row, int col) { return CursorState{row, col, true, false}; };
  auto waitingToWrap = [](int row) { return CursorState{row, 79, true, true}; };
  struct Case {
    CursorState from;
    int row, col;
    std::string expected;
  };
  const Case cases[] = {
      {Unknown, 4, 10, "\x1b[5;11H"},
      {Unknown, 0, 0, "\x1b[H"},
      {at(4, 10), 4, 10, ""},
      {at(4, 10), 4, 11, "\x1b[C"},
      {at(4, 10), 4, 15, "\x1b[5C"},
      {at(4, 10), 4, 8, "\b\b"},
      {at(4, 10), 4, 0, "\r"},
      {at(4, 10), 5, 0, "\r\n"},
      {at(4, 10), 7, 10, "\n\n\n"},
      {at(4, 10), 20, 10, "\x1b[16B"},
      {at(4, 10), 5, 2, "\n\x1b[8D"},
      {at(4, 10), 6, 3, "\x1b[7;4H"},
      {at(4, 10), 1, 0, "\x1b[H\n"},       // home and down beat up and back
      {at(4, 10), 20, 70, "\x1b[21;71H"},  // nothing relative is as short
      // A cursor waiting to wrap moves only by a carriage return or absolutely.
      {waitingToWrap(4), 5, 0, "\r\n"},
      {waitingToWrap(4), 4, 78, "\r\x1b[78C"},
      {waitingToWrap(4), 4, 79, "\r\x1b[79C"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Printable(CursorMove(t, c.from, c.row, c.col)), Printable(c.expected))
        << "from " << c.from.row << "," << c.from.col << (c.from.known ? "" : " (unknown)")
        << (c.from.wrapPending ? " (waiting to wrap)" : "") << " to " << c.row << "," << c.col;
  }
}

// Within a scrolling region, a relative move past a margin would stop at it,
// or scroll the region.
TEST(CursorMove, PassesNoMarginOfTheRegion) {
  TerminfoStrings t = StringsOf("xterm-256color");
  constexpr Margins Text{1, 23};
  auto at = [](int row, int col) { return CursorState{row, col, true, false}; };
  struct Case {
    CursorState from;
    int row, col;
    std::string expected;
  };
  const Case cases[] = {
      {at(5, 0), 7, 0, "\n\n"},                     // within the region
      {at(23, 0), 24, 0, "\x1b[25d"},               // down past the bottom margin
      {at(0, 0), 24, 0, "\x1b[25d"},                // through the whole region
      {at(24, 0), 23, 0, "\x1b[A"},                 // up into it from below
      {at(1, 4), 0, 4, "\x1b[1d"},                  // up past the top margin
      {at(24, 5), 0, 0, "\x1b[H"},                  // absolute moves are as ever
      {{23, 79, true, true}, 24, 0, "\r\x1b[25d"},  // no wrap at the bottom margin
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Printable(CursorMove(t, c.from, c.row, c.col, Text)), Printable(c.expected))
        << "from " << c.from.row << "," << c.from.col << " to " << c.row << "," << c.col;
  }
}

TEST(CursorMove, UsesOnlyWhatTheTerminalHas) {
  // vt100 has no column or row address, and its strings carry padding.
  TerminfoStrings t = StringsOf("vt100");
  ASSERT_TRUE(t.columnAddress.empty());
  EXPECT_EQ(Printable(CursorMove(t, {4, 10, true, false}, 4, 40)), Printable("\x1b[30C"));
  EXPECT_EQ(Printable(CursorMove(t, {}, 4, 40)), Printable("\x1b[5;41H"));
}

Pen Colours(int16_t foreground, int16_t background) {
  return {.foreground = foreground, .background = background};
}

TEST(PenChange, SendsOnlyWhatChangedInOneSequence) {
  TerminfoStrings xterm = StringsOf("xterm-256color");
  TerminfoStrings screen = StringsOf("screen");
  TerminfoStrings vt100 = StringsOf("vt100");
  Pen text = Colours(145, 16);
  Pen boldText = text;
  boldText.bold = true;
  struct Case {
    const TerminfoStrings& t;
    std::optional<Pen> from;
    Pen to;
    std::string expected;
  };
  const Case cases[] = {
      {xterm, text, text, ""},
      {xterm, text, Colours(227, 16), "\x1b[38;5;227m"},
      {xterm, text, Colours(145, 19), "\x1b[48;5;19m"},
      {xterm, text, Colours(16, 145), "\x1b[38;5;16;48;5;145m"},
      {xterm, text, boldText, "\x1b[1m"},
      // Not known, or with something to turn off that has no sequence of its own.
      {xterm, std::nullopt, text, "\x1b(B\x1b[0;38;5;145;48;5;16m"},
      {xterm, boldText, text, "\x1b(B\x1b[0;38;5;145;48;5;16m"},
      {xterm, text, Pen{}, "\x1b(B\x1b[m"},
      // The monochrome adapter's attributes on the terminal's own colours.
      {xterm, Pen{}, Pen{.reverse = true}, "\x1b[7m"},
      {xterm, Pen{.reverse = true}, Pen{}, "\x1b[27m"},
      {xterm, Pen{.underline = true}, Pen{}, "\x1b[24m"},
      {xterm, Pen{}, Pen{.bold = true, .underline = true}, "\x1b[1;4m"},
      {xterm, Pen{.bold = true}, Pen{.underline = true}, "\x1b(B\x1b[0;4m"},
      // screen's standout is italics, so its end cannot end reverse; vt100's
      // ends of standout and underline end everything.
      {screen, Pen{.reverse = true}, Pen{}, "\x1b[m\x0f"},
      {vt100, Pen{.bold = true, .reverse = true}, Pen{.bold = true}, "\x1b[m\x0f\x1b[1m"},
      {vt100, Pen{.bold = true, .underline = true}, Pen{.bold = true}, "\x1b[m\x0f\x1b[1m"},
      {screen, Colours(7, 0), Pen{.foreground = 3, .background = 4, .bold = true}, "\x1b[1;33;44m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Printable(PenChange(c.t, c.from, c.to)), Printable(c.expected))
        << "to " << c.to.foreground << "/" << c.to.background;
  }
}

TEST(ChoosePen, ABlankKeepsTheForegroundItDoesNotShow) {
  TerminfoStrings t = StringsOf("xterm-256color");
  Pen highlight = Colours(227, 16);
  Pen underlined = highlight;
  underlined.underline = true;
  struct Case {
    Pen current;
    Shown cell;
    Pen pen;
    std::string bytes;
  };
  const Case cases[] = {
      {highlight, Displayed(U' ', Colours(145, 16)), highlight, ""},
      {highlight, Displayed(U' ', Colours(145, 19)), Colours(227, 19), "\x1b[48;5;19m"},
      {underlined, Displayed(U' ', Colours(145, 16)), highlight, "\x1b[24m"},
      {highlight, Displayed(U'x', Colours(145, 16)), Colours(145, 16), "\x1b[38;5;145m"},
  };
  for (const Case& c : cases) {
    PenChoice choice = ChoosePen(t, c.current, c.cell);
    EXPECT_EQ(choice.pen, c.pen) << Printable(c.bytes);
    EXPECT_EQ(Printable(choice.bytes), Printable(c.bytes));
  }
}

TEST(ChoosePen, TheColoursSwappedAreOneAttributeAway) {
  struct Case {
    const char* term;
    Pen current;
    Shown cell;
    bool mayReverse;
    std::string bytes;
  };
  Pen text = Colours(145, 16);
  Pen reversed{.foreground = 145, .background = 16, .reverse = true};
  Pen boldText = Colours(7, 0);
  boldText.bold = true;
  Pen boldStatus = Colours(0, 7);
  boldStatus.bold = true;
  const Case cases[] = {
      {"xterm-256color", text, Displayed(U'x', Colours(16, 145)), true, "\x1b[7m"},
      {"xterm-256color", reversed, Displayed(U'x', Colours(16, 145)), true, ""},
      {"xterm-256color", reversed, Displayed(U'x', text), true, "\x1b[27m"},
      // A pen to erase with is never reversed.
      {"xterm-256color", text, Displayed(U'x', Colours(16, 145)), false, "\x1b[38;5;16;48;5;145m"},
      {"xterm-256color", reversed, Displayed(U' ', Colours(145, 145)), false, "\x1b[27;48;5;145m"},
      // Terminals differ on reverse with bold, so it is not swapped.
      {"linux", boldText, Displayed(U'x', boldStatus), true, "\x1b[30;47m"},
  };
  for (const Case& c : cases) {
    TerminfoStrings t = StringsOf(c.term);
    PenChoice choice = ChoosePen(t, c.current, c.cell, c.mayReverse);
    EXPECT_TRUE(Shows(choice.pen, c.cell)) << c.term << " " << Printable(c.bytes);
    EXPECT_EQ(Printable(choice.bytes), Printable(c.bytes)) << c.term;
  }
}

TEST(Displayed, CellsThatLookTheSameAreEqual) {
  Pen bold = Colours(227, 16);
  bold.bold = true;
  struct Case {
    char32_t glyph;
    Pen pen;
    Shown expected;
  };
  const Case cases[] = {
      {U' ', bold, {U' ', Pen{.background = 16}}},
      {U'x', bold, {U'x', bold}},
      // Underline and reverse show on a blank too.
      {U' ', Pen{.underline = true}, {U' ', Pen{.underline = true}}},
      {U' ', Pen{.reverse = true}, {U' ', Pen{.reverse = true}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Displayed(c.glyph, c.pen), c.expected);
  EXPECT_EQ(Displayed(U' ', Colours(227, 16)), Displayed(U' ', Colours(145, 16)));
  EXPECT_NE(Displayed(U' ', Colours(145, 16)), Displayed(U' ', Colours(145, 19)));
  Pen reversed = Colours(145, 16);
  reversed.reverse = true;
  EXPECT_EQ(Displayed(U'x', reversed), Displayed(U'x', Colours(16, 145)));
  EXPECT_EQ(Displayed(U' ', reversed), Displayed(U' ', Colours(227, 145)));
  // Reverse over the terminal's own colours is its own look.
  EXPECT_NE(Displayed(U'x', Pen{.foreground = 145, .reverse = true}),
            Displayed(U'x', Pen{.background = 145}));
}

}  // namespace
}  // namespace tome
