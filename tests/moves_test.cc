/*
 * Checks how keys move the view, how sections and the saved position are found, and how a marked
 * block follows the view. Most tests queue keys on a ReaderRun and then read the global view and
 * mark variables or the drawn cells; a few only Start() the reader, then set TopLine or call the
 * move functions themselves. On 25 rows the text fills rows 2 to 24, so the expected numbers rest
 * on a page of 23 lines.
 */
#include "book/moves.h"

#include <gtest/gtest.h>

#include "book/page.h"
#include "book/sections.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "platform/text_screen.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "support/numbered_book.h"
#include "support/reader_run.h"

namespace tome {
namespace {

BookLayout Lines(int n, std::vector<int> sections = {}) {
  BookLayout b = NumberedBook(n);
  b.sectionStarts = std::move(sections);
  return b;
}

struct MoveCase {
  const char* what;
  int lines;
  std::vector<KeyEvent> keys;
  int top;
  int offset = 0;
};

TEST(Moves, KeysMoveTheView) {
  const KeyEvent down = Ext(scan::Down), up = Ext(scan::Up), pgdn = Ext(scan::PgDn),
                 pgup = Ext(scan::PgUp), home = Ext(scan::Home), end = Ext(scan::End),
                 left = Ext(scan::Left), right = Ext(scan::Right), tab = Key(9),
                 ctrlLeft = Ext(scan::CtrlLeft), ctrlRight = Ext(scan::CtrlRight);
  std::vector<KeyEvent> right187(187, right), tabs(25, tab), toTen(9, down);
  tabs.insert(tabs.begin(), right);
  toTen.push_back(pgup);
  // Paging keeps one line in view, so PgDn goes from 1 to 23, and End puts the last line on the
  // bottom text row: 100 - 23 + 1 = 78. A shift right is refused from offset 186 up but otherwise
  // taken whole: one Right and 23 tabs give 1 + 23 * 8 = 185, the next tab gives 193, and the last
  // is ignored.
  const std::vector<MoveCase> cases = {
      {"up on line 1", 100, {up}, 1},
      {"down, space and up", 100, {down, Key(' '), up}, 2},
      {"page down", 100, {pgdn}, 23},
      {"Alt+F10 pages down", 100, {Ext(113)}, 23},
      {"end", 100, {end}, 78},
      {"Ctrl+PgDn and Shift+F3 go to the end", 100, {Ext(scan::CtrlPgDn)}, 78},
      {"down at the end does nothing", 100, {end, down, pgdn}, 78},
      {"page up from 10", 100, toTen, 1},
      {"page up from 45", 100, {pgdn, pgdn, pgup}, 23},
      {"home from the end", 100, {end, home}, 1},
      {"Ctrl+PgUp from the end", 100, {end, Ext(scan::CtrlPgUp)}, 1},
      {"a book shorter than a page does not move", 10, {down, pgdn, end}, 1},
      {"a book of exactly one page does not move", 23, {down, pgdn, end}, 1},
      {"one line more than a page", 24, {end}, 2},
      {"left at 0", 100, {left}, 1, 0},
      {"right stops at 186", 100, right187, 1, 186},
      {"tab after 185 stops at 193", 100, tabs, 1, 193},
      {"Ctrl+Left from 5", 100, {right, right, right, right, right, ctrlLeft}, 1, 0},
      {"shift left, Del and Shift+Tab",
       100,
       {ctrlRight, ctrlRight, tab, Ext(scan::Del), Ext(15)},
       1,
       8},
      {"Shift+F1 shifts right", 100, {Ext(scan::ShiftF1)}, 1, 8},
  };
  for (const MoveCase& c : cases) {
    ReaderRun run(Lines(c.lines));
    run.Keys(c.keys);
    EXPECT_EQ(run.Run(), -1) << c.what;
    EXPECT_EQ(TopLine, c.top) << c.what;
    EXPECT_EQ(ColumnOffset, c.offset) << c.what;
  }
}

TEST(Moves, LineMovesScrollTheTextRowsAndDrawOneRow) {
  ReaderRun run(Lines(100));
  run.Keys({Ext(scan::Down)});
  run.Then([&] {
    ASSERT_EQ(run.backend.scrolls.size(), 1u);
    EXPECT_EQ(run.backend.scrolls[0], (ScrollCall{2, 24, false}));
    EXPECT_EQ(run.RowText(2).substr(0, 6), "line 2");
    EXPECT_EQ(run.RowText(24).substr(0, 7), "line 24");
    EXPECT_EQ(run.RowText(25).substr(0, 4), " L: ") << "the status rows stay";
  });
  run.Keys({Ext(scan::Up)});
  run.Run();
  EXPECT_EQ(run.backend.scrolls.back(), (ScrollCall{2, 24, true}));
  EXPECT_EQ(run.RowText(2).substr(0, 7), "line 1 ");
  EXPECT_EQ(run.RowText(3).substr(0, 7), "line 2 ");
}

TEST(Moves, FailedMovesDrawNothing) {
  ReaderRun run(Lines(100));
  run.Start();
  TextScreen[ScreenColumns].ch = 'Z';  // column 1 of row 2
  LineUp();
  PageUp();
  ColumnLeft();
  ReturnToSavedPosition();
  EXPECT_EQ(TextScreen[ScreenColumns].ch, 'Z');
  EXPECT_TRUE(run.backend.scrolls.empty());
}

TEST(Moves, SavedPosition) {
  ReaderRun run(Lines(100));
  run.Keys({Key(19) /* Ctrl+S before any S */, Ext(scan::PgDn), Ext(scan::Right), Key('s'),
            Ext(scan::End), Ext(scan::Left), Key(19)});
  run.Run();
  EXPECT_EQ(TopLine, 23);
  EXPECT_EQ(ColumnOffset, 1);
}

TEST(Sections, Arithmetic) {
  struct Case {
    std::vector<int> starts;
    int top;
    int start, end, section;
  };
  // A section ends on the line before the next start, or on the book's last line. A view above the
  // first start counts as section 1, and a book without sections is one stretch from 1 to 100,
  // numbered 0.
  const std::vector<Case> cases = {
      {{}, 50, 1, 100, 0},    {{2, 40}, 1, 2, 39, 1},  // before the first section
      {{2, 40}, 2, 2, 39, 1}, {{2, 40}, 39, 2, 39, 1}, {{2, 40}, 40, 40, 100, 2},
      {{10}, 5, 10, 100, 1},  {{10}, 50, 10, 100, 1},  {{1, 20, 30, 60}, 45, 30, 59, 3},
  };
  for (const Case& c : cases) {
    ReaderRun run(Lines(100, c.starts));
    run.Start();
    TopLine = c.top;
    // This call also updates CurrentSection, so it has to come before the check that reads it.
    EXPECT_EQ(CurrentSectionStart(), c.start) << c.top;
    EXPECT_EQ(CurrentSection, c.section) << c.top;
    EXPECT_EQ(CurrentSectionEnd(), c.end) << c.top;
  }
}

TEST(Sections, Keys) {
  struct Case {
    const char* what;
    std::vector<int> starts;
    std::vector<KeyEvent> keys;
    int top;
  };
  const KeyEvent plus = Key('+'), minus = Key('-'), pgdn = Ext(scan::PgDn);
  const std::vector<Case> cases = {
      {"plus before the first section", {2, 40}, {plus}, 40},
      {"minus before the first section", {2, 40}, {minus}, 2},
      {"plus in the last section does nothing", {2, 40}, {plus, plus}, 40},
      {"minus mid-section, then again", {1, 20, 30, 60}, {plus, plus, pgdn, minus}, 30},
      {"minus at a section start goes back one", {1, 20, 30, 60}, {plus, plus, minus}, 20},
      {"minus in the first section stays", {1, 20}, {minus, minus}, 1},
      {"no sections: plus nothing, minus to line 1", {}, {pgdn, plus, minus}, 1},
      {"one section: minus goes to line 1", {30}, {plus, pgdn, minus}, 1},
  };
  for (const Case& c : cases) {
    ReaderRun run(Lines(100, c.starts));
    run.Keys(c.keys);
    run.Run();
    EXPECT_EQ(TopLine, c.top) << c.what;
  }
}

TEST(Marking, BlockFollowsPagingAndIsShownInMarkAttr) {
  ReaderRun run(Lines(100));
  // The anchor is the page's last line when b is pressed, 23 here, and the block runs from it to
  // the page's last line after each move. Two page downs put the top at 45 and so the end at 67.
  run.Keys({Key('b'), Ext(scan::PgDn), Ext(scan::PgDn)});
  run.Then([&] {
    EXPECT_TRUE(MarkOn);
    EXPECT_EQ(MarkFirst, 23);
    EXPECT_EQ(MarkLast, 67);
    EXPECT_EQ(run.AttrAt(1, 2), MarkAttr);
  });
  run.Keys({Ext(scan::Home)});
  run.Then([&] {
    EXPECT_EQ(MarkFirst, 23) << "paging above the anchor marks upwards";
    EXPECT_EQ(MarkLast, 23);
  });
  run.Keys({Key('B')});
  run.Run();
  EXPECT_FALSE(MarkOn);
  EXPECT_EQ(run.AttrAt(1, 2), NormalAttr);
}

TEST(Marking, DownUnhighlightsTheLineLeavingTheBlock) {
  ReaderRun run(Lines(100));
  run.Keys({Ext(scan::PgDn), Key('b'), Ext(scan::Up), Ext(scan::Up)});
  run.Then([&] {
    EXPECT_EQ(MarkFirst, 43);
    EXPECT_EQ(MarkLast, 45);
    // Line 43 is on row 24, the page's last; line 42 above it is outside the block.
    EXPECT_EQ(run.AttrAt(1, 24), MarkAttr);
    EXPECT_EQ(run.AttrAt(1, 23), NormalAttr);
  });
  run.Keys({Ext(scan::Down)});
  run.Run();
  EXPECT_EQ(MarkFirst, 44);
  EXPECT_EQ(run.AttrAt(1, 23), NormalAttr) << "line 43 left the block";
  EXPECT_EQ(run.AttrAt(1, 24), MarkAttr);
}

TEST(Moves, WorkOnTheSmallestScreen) {
  ReaderRun run(Lines(10), VgaColourAnswers(), 5);
  run.Keys({Ext(scan::PgDn), Ext(scan::Down), Ext(scan::End)});
  run.Run();
  EXPECT_EQ(ScreenRows, 5);
  // Five rows leave rows 2 to 4 for text, so End gives 10 - 3 + 1 = 8.
  EXPECT_EQ(TopLine, 8);
  EXPECT_EQ(run.RowText(4).substr(0, 7), "line 10");
}

}  // namespace
}  // namespace tome
