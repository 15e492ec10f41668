// The painter on its own: the bytes a present sends for what changed, fed to
// models of the terminal (as xterm and as xterm.js) that must each end up
// showing exactly the text screen.
#include "platform/terminal/painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "backend_session.h"
#include "platform/terminal/terminfo_strings.h"

namespace tome {
namespace {

class PainterOn {
 public:
  // A text screen of screenRows rows (all the terminal's by default), blinking off.
  PainterOn(const char* term, Palette palette, int columns = 80, int rows = 25, int screenRows = 0)
      : painter_(*TerminfoStringsFor(term)),
        shown_(columns, rows, painter_.strings().backColourErase),
        shownByXtermJs_(columns, rows, painter_.strings().backColourErase, Emulator::XtermJs),
        palette_(palette),
        rows_(rows),
        screenRows_(screenRows > 0 ? screenRows : rows) {
    // What the expectations read.
    VideoBios.blinking = false;
    std::fill(TextScreen.begin(), TextScreen.end(), Cell{' ', 0x07});
    painter_.Forget(columns, rows);
  }

  std::string Paint() {
    painter_.Paint({TextScreen, screenRows_, false}, TextCursor{.hidden = true}, palette_);
    std::string out = painter_.TakeOutput();
    Feed(out);
    return out;
  }

  // The pen, cursor and scrolling region as the terminal had them.
  std::string Restore() {
    painter_.RestoreDefaults();
    std::string out = painter_.TakeOutput();
    Feed(out);
    return out;
  }

  void Scroll(int firstRow, int lastRow, bool insertAtTop) {
    painter_.Scroll(firstRow, lastRow, insertAtTop);
  }

  const TerminfoStrings& strings() const { return painter_.strings(); }

  // Every row of the text screen, glyphs and looks, at the terminal's left,
  // on both emulators.
  ::testing::AssertionResult ShowsTheTextScreen() const {
    for (const VtScreen* shown : {&shown_, &shownByXtermJs_}) {
      const char* on = shown == &shown_ ? " on xterm" : " on xterm.js";
      for (int row = 0; row < std::min(rows_, screenRows_); ++row) {
        if (Utf8(shown->Row(row).substr(0, ScreenColumns)) != ExpectedRow(row, palette_)) {
          return ::testing::AssertionFailure()
                 << "row " << row << " shows \"" << Utf8(shown->Row(row)) << "\"" << on;
        }
        for (int col = 0; col < ScreenColumns; ++col) {
          Seen expected = ExpectedSeen(TextScreen[row * ScreenColumns + col], palette_);
          Seen seen = SeenOf(shown->Cell(row, col));
          if (!(seen == expected)) {
            return ::testing::AssertionFailure()
                   << "row " << row << " column " << col << ": " << Describe(seen) << " instead of "
                   << Describe(expected) << on;
          }
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  const VtScreen& shown() const { return shown_; }

 private:
  void Feed(const std::string& out) {
    shown_.Feed(out);
    shownByXtermJs_.Feed(out);
  }

  Painter painter_;
  VtScreen shown_;
  VtScreen shownByXtermJs_;
  Palette palette_;
  int rows_;
  int screenRows_;
};

int Count(std::string_view haystack, std::string_view needle) {
  int n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

TEST(Painter, APresentEndsWithItsLastCellAndRepeatsNothing) {
  for (const char* term : {"xterm-256color", "tmux-256color", "screen", "vt100"}) {
    Palette palette = std::string(term) == "vt100"    ? Palette::Monochrome
                      : std::string(term) == "screen" ? Palette::Ansi8
                                                      : Palette::Vga256;
    PainterOn f(term, palette);
    PutText(1, 1, " Status ", 0x70);
    PutText(2, 1, "Some text", 0x07);
    std::string first = f.Paint();
    PutText(2, 6, "TEXT", 0x0F);
    std::string out = f.Paint();
    // No attribute reset trails a frame: the next one starts from this pen.
    EXPECT_FALSE(first.ends_with(f.strings().resetPen)) << term << ": " << first;
    EXPECT_TRUE(out.ends_with("TEXT")) << term << ": " << out;
    EXPECT_EQ(f.Paint(), "") << term;
    EXPECT_TRUE(f.ShowsTheTextScreen()) << term;
  }
}

TEST(Painter, ABlankShowsOnlyItsBackground) {
  PainterOn f("xterm-256color", Palette::Vga256);
  f.Paint();
  // Yellow words with grey spaces between: the spaces need no change of colour.
  PutText(3, 1, "one ", 0x0E);
  PutText(3, 5, " ", 0x07);
  PutText(3, 6, "two three", 0x0E);
  std::string out = f.Paint();
  EXPECT_EQ(Count(out, "38;5;"), 1) << out;
  EXPECT_TRUE(f.ShowsTheTextScreen());
}

TEST(Painter, TheRestOfARowGoesByEraseWhenThatIsShorter) {
  struct Case {
    int keptOf20;  // cells of a 20-cell line that stay
    bool erases;
  };
  // Erase to end of line is three bytes; fewer blanks go out as spaces.
  const Case cases[] = {{19, false}, {17, false}, {16, true}, {0, true}};
  for (const Case& c : cases) {
    PainterOn f("xterm-256color", Palette::Vga256);
    PutText(5, 1, "abcdefghijklmnopqrst", 0x07);
    f.Paint();
    PutText(5, 1 + c.keptOf20, std::string(20 - c.keptOf20, ' '), 0x07);
    std::string out = f.Paint();
    EXPECT_EQ(Contains(out, "\x1b[K"), c.erases) << c.keptOf20 << ": " << out;
    EXPECT_EQ(Count(out, " "), c.erases ? 0 : 20 - c.keptOf20) << out;
    EXPECT_TRUE(f.ShowsTheTextScreen()) << c.keptOf20;
  }
}

TEST(Painter, ErasesOnlyWhereTheTerminalErasesInTheBackgroundAsked) {
  struct Case {
    const char* term;
    Palette palette;
    bool erases;
  };
  const Case cases[] = {
      {"xterm-256color", Palette::Vga256, true},       // bce
      {"screen-256color", Palette::Vga256, false},     // no bce: black is no default
      {"tmux-256color", Palette::Vga256, false},       //
      {"screen-256color", Palette::Monochrome, true},  // the default background
  };
  for (const Case& c : cases) {
    PainterOn f(c.term, c.palette);
    PutText(5, 1, "a line of some length to be cut short", 0x07);
    f.Paint();
    PutText(5, 3, std::string(40, ' '), 0x07);
    std::string out = f.Paint();
    EXPECT_EQ(Contains(out, "\x1b[K"), c.erases) << c.term << ": " << out;
    EXPECT_TRUE(f.ShowsTheTextScreen()) << c.term;
  }
}

TEST(Painter, ScrollsByTheShorterOfLineOperationsAndARegion) {
  struct Case {
    const char* term;
    Palette palette;
    std::string_view expected;  // what moves the rows the first time
  };
  const Case cases[] = {
      // Setting the region, a move to its bottom row and an index are a byte
      // shorter than a delete and an insert of a line here.
      {"xterm-256color", Palette::Vga256, "\x1b[2;24r\x1b[24d\n"},
      {"vt100", Palette::Monochrome, "\x1b[2;24r"},  // no line operations: a region
  };
  for (const Case& c : cases) {
    PainterOn f(c.term, c.palette);
    for (int row = 1; row <= 25; ++row) PutText(row, 1, RowText(row), 0x07);
    f.Paint();
    for (bool insertAtTop : {false, true}) {
      // As the console does: the text screen moves, then the terminal is told.
      if (insertAtTop) {
        std::copy_backward(&TextScreen[1 * 80], &TextScreen[23 * 80], &TextScreen[24 * 80]);
        PutText(2, 1, std::string(80, ' '), 0x07);
        PutText(2, 1, "A new top row", 0x07);
      } else {
        std::copy(&TextScreen[2 * 80], &TextScreen[24 * 80], &TextScreen[1 * 80]);
        PutText(24, 1, std::string(80, ' '), 0x07);
        PutText(24, 1, "A new bottom row", 0x07);
      }
      f.Scroll(2, 24, insertAtTop);
      std::string out = f.Paint();
      if (!insertAtTop) {
        EXPECT_TRUE(Contains(out, c.expected)) << c.term << ": " << out;
      } else {
        // The same rows again: their region is set, and stays.
        EXPECT_TRUE(Contains(out, "\x1bM")) << c.term << ": " << out;
        EXPECT_FALSE(Contains(out, "\x1b[2;24r")) << c.term << ": " << out;
        EXPECT_TRUE(f.Restore().starts_with("\x1b[1;25r")) << c.term;
      }
      EXPECT_LT(out.size(), 60u) << c.term << ": " << out;
      EXPECT_TRUE(f.ShowsTheTextScreen()) << c.term << " insert at top " << insertAtTop;
    }
  }
}

// Lines of words as different as a book's, so that painting one over another
// saves little.
std::string BookLine(int n) {
  const char* words[] = {"it", "was", "the", "best", "of", "times", "worst", "age", "wisdom"};
  std::string text = "Line " + std::to_string(n);
  for (int i = 0; text.size() < 60; ++i) text += std::string(" ") + words[(n * 7 + i * i) % 9];
  return text;
}

// Rows 2 to 24 from the book's line `first` on, in the attribute.
void PutPage(int first, uint8_t attr) {
  for (int row = 2; row <= 24; ++row) {
    PutText(row, 1, std::string(80, ' '), attr);
    PutText(row, 1, BookLine(first + row - 2), attr);
  }
}

// A new page that keeps the last line of the one before moves that line up and
// writes the rest into blank rows.
TEST(Painter, RowsTheTerminalShowsElsewhereMoveThere) {
  PainterOn f("xterm-256color", Palette::Vga256);
  auto page = [](int first) { PutPage(first, 0x07); };
  PutText(1, 1, std::string(80, ' '), 0x70);
  PutText(25, 1, std::string(80, ' '), 0x70);
  page(1);
  f.Paint();
  page(23);
  std::string out = f.Paint();
  EXPECT_TRUE(Contains(out, "\x1b[22M")) << out;
  EXPECT_TRUE(Contains(out, "\x1b[22L")) << out;
  EXPECT_FALSE(Contains(out, "Line 23 ")) << out;
  EXPECT_FALSE(Contains(out, "\x1b[K")) << out;
  EXPECT_TRUE(f.ShowsTheTextScreen());
  // And back: the first line of this page is the last of the one before.
  page(1);
  out = f.Paint();
  EXPECT_FALSE(Contains(out, "Line 23 ")) << out;
  EXPECT_TRUE(f.ShowsTheTextScreen());
}

// A page moved down a few rows on a coloured page: xterm.js leaves the rows
// that SD brings in in its default colours, so on a terminal that claims bce
// they come in another way, and show the page's background on both emulators.
TEST(Painter, RowsMovedDownComeInInThePagesBackground) {
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    for (int count : {1, 3, 7}) {
      PainterOn f(term, Palette::Vga256);
      PutText(1, 1, std::string(80, ' '), 0x70);
      PutText(25, 1, std::string(80, ' '), 0x70);
      PutPage(30, 0x1E);
      f.Paint();
      // Up first, so that the rows' region is set for the way back.
      PutPage(30 + count, 0x1E);
      f.Paint();
      PutPage(30, 0x1E);
      std::string out = f.Paint();
      // The rows still shown moved rather than being written again.
      EXPECT_FALSE(Contains(out, BookLine(30 + count))) << term << " by " << count << ": " << out;
      EXPECT_TRUE(f.ShowsTheTextScreen()) << term << " by " << count << ": " << out;
    }
  }
}

// A status row outside the scrolled rows is drawn first when the pen is
// already its own, so that the frame changes pens once rather than twice.
TEST(Painter, RowsOutsideAScrollGoFirstInThePenTheyShare) {
  PainterOn f("xterm-256color", Palette::Vga256);
  for (int row = 2; row <= 24; ++row) PutText(row, 1, RowText(row), 0x07);
  f.Paint();
  // The status row last, so that the pen is its own.
  PutText(25, 1, " L:   1", 0x70);
  f.Paint();
  std::copy(&TextScreen[2 * 80], &TextScreen[24 * 80], &TextScreen[1 * 80]);
  PutText(24, 1, std::string(80, ' '), 0x07);
  PutText(24, 1, "A new bottom row", 0x07);
  PutText(25, 7, "2", 0x70);
  f.Scroll(2, 24, false);
  std::string out = f.Paint();
  EXPECT_TRUE(out.starts_with("\b2")) << out;
  // One change of pen; the rest scrolls, by line operations or a region.
  EXPECT_LE(Count(out, "\x1b["), 5) << out;
  EXPECT_EQ(Count(out, "m\x1b[") + out.ends_with('m'), 1) << out;
  EXPECT_TRUE(f.ShowsTheTextScreen());
}

// Highlighted words all over a page are painted in a pass of their own: one
// change of pen to them rather than two for each.
TEST(Painter, HighlightsGoInAPassOfTheirOwn) {
  for (const char* term : {"xterm-256color", "screen", "vt100"}) {
    Palette palette = std::string(term) == "vt100"    ? Palette::Monochrome
                      : std::string(term) == "screen" ? Palette::Ansi8
                                                      : Palette::Vga256;
    PainterOn f(term, palette);
    for (int row = 2; row <= 24; ++row) {
      PutText(row, 1, "Some words and then some more words, and more", 0x07);
      PutText(row, 6 + row % 3, "WORD", 0x0E);
      PutText(row, 30 + row % 5, "WORD", 0x0E);
    }
    std::string out = f.Paint();
    EXPECT_TRUE(f.ShowsTheTextScreen()) << term;
    if (palette == Palette::Vga256) {
      EXPECT_EQ(Count(out, "38;5;227"), 1) << out;
    }
  }
}

TEST(Painter, AWiderAndTallerTerminalShowsTheScreenAtItsTopLeft) {
  PainterOn f("xterm-256color", Palette::Vga256, 100, 30, 25);
  for (int row = 1; row <= 25; ++row) PutText(row, 1, std::string(80, '#'), 0x1E);
  f.Paint();
  for (int row = 0; row < 30; ++row) {
    for (int col = 0; col < 100; ++col) {
      bool onScreen = row < 25 && col < 80;
      EXPECT_EQ(f.shown().Cell(row, col).ch, onScreen ? U'#' : U' ') << row << "," << col;
      if (!onScreen) {
        EXPECT_EQ(f.shown().Cell(row, col).background, 16) << row << "," << col;
      }
    }
  }
  PutText(3, 1, std::string(80, ' '), 0x1E);
  f.Paint();
  EXPECT_TRUE(f.ShowsTheTextScreen());
}

// Past the screen's 80 columns and 256 rows nothing is ever drawn, so a huge
// terminal costs what a large one does, and still shows blanks there.
TEST(Painter, AHugeTerminalShowsBlanksPastTheScreenAndCostsNoMoreToDraw) {
  auto firstPaint = [](int columns, int rows) {
    PainterOn f("xterm-256color", Palette::Vga256, columns, rows, MaxScreenRows);
    for (int row = 1; row <= MaxScreenRows; ++row) {
      PutText(row, 1, std::string(79, row % 2 ? ' ' : '#') + "|", 0x1E);
    }
    std::size_t bytes = f.Paint().size();
    std::copy(&TextScreen[2 * 80], &TextScreen[(MaxScreenRows - 1) * 80], &TextScreen[1 * 80]);
    PutText(MaxScreenRows - 1, 1, std::string(80, ' '), 0x1E);
    f.Scroll(2, MaxScreenRows - 1, false);
    f.Paint();
    EXPECT_TRUE(f.ShowsTheTextScreen());
    for (int row = 0; row < rows; ++row) {
      for (int col = row < MaxScreenRows ? ScreenColumns : 0; col < columns; ++col) {
        if (f.shown().Cell(row, col).ch != U' ' || f.shown().Cell(row, col).background != 16) {
          ADD_FAILURE() << "not blank at " << row << "," << col;
          return bytes;
        }
      }
    }
    return bytes;
  };
  EXPECT_EQ(firstPaint(400, 300), firstPaint(82, MaxScreenRows + 1));
}

}  // namespace
}  // namespace tome
