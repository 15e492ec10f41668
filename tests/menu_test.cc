/*
 * Checks the menu from its table of entries to its behaviour under keys. Some tests call the steps
 * directly, and the order matters: a ReaderRun sets up the book, PrepareMenu() builds the padded
 * entry table, and LayOutMenu() places that table in columns, giving the layout that
 * FitMenuToRows() and MenuMove() work on. The others queue keys and let Run() drive the reader,
 * with Then() checks taking place between the keys before and after them. Menu state is global, so
 * it can also be read once Run() has returned, with -1 if the keys ran out before the reader quit.
 */
#include <gtest/gtest.h>

#include "book/book_image.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "input/prompts.h"
#include "menu/contents_menu.h"
#include "menu/menu_table.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "support/numbered_book.h"
#include "support/reader_run.h"

namespace tome {
namespace {

BookLayout MenuBook(int entries, int width = 10, int headings = 0, uint8_t style = 2) {
  BookLayout b = Titled(WithEntries(NumberedBook(200), entries, 3, width), "Menu book");
  b.menuStyle = style;
  for (int i = 1; i <= headings; ++i) b.headings.push_back("Heading " + std::to_string(i));
  return b;
}

// Must match the text that WithEntries() gives entry i. The filler is dots, since PrepareMenu()
// trims trailing blanks and would narrow a menu padded with them.
std::string Entry(int i, int width) {
  std::string name = "Entry " + std::to_string(i);
  name.resize(width, '.');
  return name;
}

TEST(PrepareMenu, TrimsAndPadsToOneWidth) {
  BookLayout b = MenuBook(0);
  b.menuEntries = {"Alpha   ", "Beta", "   "};
  b.sectionStarts = {1, 2, 3};
  ReaderRun run(b);
  // The longest entry after trimming sets the width: "Alpha   " counts as 5, and the all-blank
  // entry becomes five blanks but keeps its place.
  PrepareMenu();
  EXPECT_EQ(MenuWidth, 5);
  EXPECT_EQ(MenuEntries(1), "Alpha");
  EXPECT_EQ(MenuEntries(2), "Beta ");
  EXPECT_EQ(MenuEntries(3), "     ");

  b.menuEntries = {std::string(40, 'x'), "y"};
  ReaderRun wide(b);
  PrepareMenu();
  EXPECT_EQ(MenuWidth, 40);
  EXPECT_EQ(MenuEntries(2), "y" + std::string(39, ' '));
}

// Earlier columns take the remainder: 34 entries split into 12, 11 and 11, so the columns end at
// entries 12, 23 and 34. In the last case entries of 30 are cut to 22, so the columns start 6
// further left than for width 10, half of the 12 extra characters.
TEST(MenuLayout, ColumnsAndRows) {
  struct Case {
    int entries, width;
    int columns, top;
    std::vector<int> firstColumns, lastEntries;
  };
  const std::vector<Case> cases = {
      {2, 10, 1, 12, {36}, {2}},
      {6, 10, 1, 10, {36}, {6}},
      {16, 10, 1, 7, {36}, {16}},
      {17, 10, 2, 10, {16, 56}, {9, 17}},
      {22, 27, 2, 9, {8, 48}, {11, 22}},
      {31, 10, 2, 7, {16, 56}, {16, 31}},
      {34, 10, 3, 8, {12, 36, 60}, {12, 23, 34}},
      {40, 10, 3, 7, {12, 36, 60}, {14, 27, 40}},
      {40, 30, 3, 7, {6, 30, 54}, {14, 27, 40}},
  };
  for (const Case& c : cases) {
    ReaderRun run(MenuBook(c.entries, c.width));
    PrepareMenu();
    MenuLayout l = LayOutMenu();
    EXPECT_EQ(l.columns, c.columns) << c.entries;
    EXPECT_EQ(l.top, c.top) << c.entries;
    for (int i = 0; i < c.columns; ++i) {
      EXPECT_EQ(l.firstColumn[i], c.firstColumns[i]) << c.entries << " column " << i;
      EXPECT_EQ(l.lastEntry[i], c.lastEntries[i]) << c.entries << " column " << i;
    }
  }
}

// Below 25 rows the entries move up as far as they must, at most onto the lower
// bar of the heading area; where even that is too little, the menu names the
// rows it needs.
TEST(MenuLayout, ShortScreensMoveTheEntriesUpOrNameTheRowsNeeded) {
  struct Case {
    int entries, headings, rows;
    int top, rowsNeeded, quitBoxRow;
  };
  // rowsNeeded is the longest column plus the headings plus 2, and at least 5. With 56 entries the
  // first column holds 19, so 3 headings need 19 + 3 + 2 = 24 rows. At 24 rows top is 24 - 1 - 19
  // = 4, which leaves the bottom row free; at 23 rows that sum gives 3, but top stops at headings
  // + 1 = 4.
  const std::vector<Case> cases = {
      {56, 0, 24, 4, 21, 11}, {56, 1, 24, 4, 22, 11}, {56, 3, 24, 4, 24, 12},
      {56, 3, 23, 4, 24, 11}, {11, 3, 24, 9, 16, 12}, {56, 1, 20, 2, 22, 9},
      {11, 3, 20, 8, 16, 10}, {17, 0, 20, 10, 11, 9}, {2, 0, 5, 2, 5, 2},
      {6, 0, 5, 1, 8, 2},     {3, 1, 5, 2, 6, 2},
  };
  for (const Case& c : cases) {
    ReaderRun run(MenuBook(c.entries, 10, c.headings), VgaColourAnswers(), c.rows);
    run.Then([&] {
      std::string where = std::to_string(c.entries) + " entries, " + std::to_string(c.headings) +
                          " headings, " + std::to_string(c.rows) + " rows";
      MenuLayout l = LayOutMenu();
      FitMenuToRows(l, c.headings, c.rows);
      EXPECT_EQ(l.top, c.top) << where;
      EXPECT_EQ(l.rowsNeeded, c.rowsNeeded) << where;
      EXPECT_EQ(RowsNeeded, c.rowsNeeded) << where << ": the notice names them";
      EXPECT_EQ(QuitBoxRow(c.headings, c.rows), c.quitBoxRow) << where;
      EXPECT_EQ(run.RowText(c.top + 1).substr(l.firstColumn[0] - 1, 10), Entry(1, 10)) << where;
      EXPECT_EQ(run.AttrAt(l.firstColumn[0], c.top + 1), 0x30) << where << ": highlighted";
      if (c.rows >= c.rowsNeeded) {
        int last = c.top + l.lastEntry[0];
        EXPECT_LT(last, c.rows) << where << ": above the bottom row";
        EXPECT_EQ(run.RowText(last).substr(l.firstColumn[0] - 1, 10), Entry(l.lastEntry[0], 10))
            << where;
        EXPECT_GT(c.top, c.headings) << where << ": below the headings";
        // The lower bar belongs on row headings + 2, and the first entry, on row top + 1, reaches
        // it when top is headings + 1.
        bool barShown = run.RowText(c.headings + 2).find('\xDC') != std::string::npos;
        EXPECT_EQ(barShown, c.headings > 0 && c.top > c.headings + 1)
            << where << ": the lower bar gives way to entries on its row";
        EXPECT_NE(run.RowText(c.rows).find("Select with arrow keys"), std::string::npos) << where;
      }
    });
    EXPECT_EQ(run.Run(), -1);
    EXPECT_EQ(RowsNeeded, MinScreenRows) << "the menu's need ends with it";
  }
}

TEST(MenuLayout, ThreeColumnsCutEntriesTo22ForGood) {
  ReaderRun run(MenuBook(40, 30));
  PrepareMenu();
  // Called for its side effect: it changes MenuWidth and the stored entries, not just the layout
  // it returns. Three columns start 24 apart, so 22 characters leave a gap of two.
  LayOutMenu();
  EXPECT_EQ(MenuWidth, 22);
  EXPECT_EQ(MenuEntries(1), Entry(1, 30).substr(0, 22));
}

TEST(MenuMove, CursorKeys) {
  struct Case {
    int entries, from;
    uint8_t key;
    int to;
  };
  // Left and Right step by a column's length and wrap round. With 17 entries the second column
  // holds only 8, so a move from 9 is held at 17, the last entry. With 34 entries, Right from 12
  // adds 12 and gives 24, the top of the third column, while Left from 12 is held at 34.
  const std::vector<Case> cases = {
      {6, 1, scan::Up, 6},       {6, 6, scan::Down, 1},     {6, 3, scan::Home, 1},
      {6, 3, scan::End, 6},      {6, 3, scan::Left, 3},     {6, 3, scan::Right, 3},
      {6, 3, scan::PgDn, 3},     {17, 9, scan::Left, 17},   {17, 9, scan::Right, 17},
      {17, 12, scan::Left, 3},   {40, 30, scan::Left, 17},  {40, 17, scan::Left, 3},
      {40, 3, scan::Left, 30},   {40, 3, scan::Right, 17},  {40, 17, scan::Right, 30},
      {40, 30, scan::Right, 3},  {34, 12, scan::Right, 24}, {34, 14, scan::Left, 2},
      {34, 23, scan::Right, 34}, {34, 12, scan::Left, 34},
  };
  for (const Case& c : cases) {
    ReaderRun run(MenuBook(c.entries));
    PrepareMenu();
    MenuLayout l = LayOutMenu();
    EXPECT_EQ(MenuMove(l, c.from, c.key), c.to)
        << c.entries << " entries, from " << c.from << " key " << int(c.key);
  }
}

TEST(RunMenu, OpensAtStartAndEnterGoesToTheSection) {
  ReaderRun run(MenuBook(22, 27, 3));
  run.Keys({Key('x')});
  run.Then([&] {
    // Two columns of 11 from row 10; headings between bars.
    EXPECT_EQ(run.RowText(10).substr(7, 27), Entry(1, 27));
    EXPECT_EQ(run.RowText(20).substr(7, 27), Entry(11, 27));
    EXPECT_EQ(run.RowText(10).substr(47, 27), Entry(12, 27));
    EXPECT_EQ(run.RowText(20).substr(47, 27), Entry(22, 27));
    EXPECT_EQ(run.RowText(1).substr(20, 41), std::string(41, '\xDF'));
    EXPECT_EQ(run.RowText(5).substr(20, 41), std::string(41, '\xDC'));
    EXPECT_NE(run.RowText(3).find("Heading 2"), std::string::npos);
    EXPECT_EQ(run.AttrAt(41, 3) & 0x0F, 14) << "headings in yellow";
    EXPECT_EQ(run.AttrAt(8, 10), 0x30) << "entry 1 highlighted";
    EXPECT_EQ(run.AttrAt(8, 11), 0x07);
    EXPECT_EQ(run.RowText(25).substr(3, 74),
              " Select with arrow keys, Enter to accept, <C>ancel, Escape or \"Q\" to quit ");
  });
  run.Keys({Ext(scan::Down), Ext(scan::Right), Key(13)});
  EXPECT_EQ(run.Run(), -1);
  EXPECT_EQ(MenuEntry, 13);
  EXPECT_EQ(TopLine, 39);
  EXPECT_EQ(run.RowText(2).substr(0, 7), "line 39");
  EXPECT_EQ(run.RowText(1).substr(0, 9), "Menu book");
}

TEST(RunMenu, CancelKeepsThePageAndTheHighlight) {
  ReaderRun run(MenuBook(6));
  run.Keys({Key(13), Ext(scan::PgDn), Key('m'), Ext(scan::Down), Ext(scan::Down), Key('c')});
  run.Then([&] {
    EXPECT_EQ(PromptKey, 27);
    EXPECT_EQ(TopLine, 25);
    EXPECT_EQ(MenuEntry, 3);
  });
  run.Keys({Ext(scan::F10)});
  run.Run();
  EXPECT_EQ(run.AttrAt(36, 13), 0x30) << "the menu reopens on entry 3";
}

TEST(RunMenu, TypedLettersDoNotMove) {
  ReaderRun run(MenuBook(6));
  // These letters have the same numbers as the scan codes of Up, Down, Left, Right, Home and End:
  // 'H' is 0x48, and so is Up. Only extended key events may move the highlight, so Enter still
  // accepts entry 1.
  run.Keys({Key('H'), Key('P'), Key('K'), Key('M'), Key('G'), Key('O'), Key(13)});
  run.Run();
  EXPECT_EQ(MenuEntry, 1);
  EXPECT_EQ(TopLine, 3);
}

TEST(RunMenu, QuitQuestion) {
  struct Case {
    std::vector<KeyEvent> keys;
    int exitCode;
  };
  const std::vector<Case> cases = {
      {{Key(27), Key('y')}, 0},  {{Key(27), Key('q')}, 0}, {{Key('q')}, 0},
      {{Key(27), Key('n')}, -1}, {{Key(27), Key(27)}, -1},
  };
  for (const Case& c : cases) {
    ReaderRun run(MenuBook(6));
    auto before = TextScreen;
    run.Keys({Key('x')});
    run.Then([&] { before = TextScreen; });
    run.Keys(c.keys);
    EXPECT_EQ(run.Run(), c.exitCode);
    if (c.exitCode == -1) {
      EXPECT_TRUE(TextScreen == before) << "the menu is back as it was";
    }
  }
}

// The keys run out while the question is open, so the box is still on the screen after Run().
TEST(RunMenu, QuitBoxLayout) {
  ReaderRun run(MenuBook(6));
  run.Keys({Key(27)});
  run.Run();
  // r = 25 div 2 - 1 = 11: the box on rows 10..16, columns 21..61.
  EXPECT_EQ(run.CharAt(21, 10), 0xC9);
  EXPECT_EQ(run.CharAt(61, 16), 0xBC);
  EXPECT_EQ(run.RowText(13).substr(34, 12), "Quit ? (Y/N)");
}

TEST(RunMenu, StylesAndBars) {
  {
    ReaderRun run(MenuBook(6, 10, 1, 23));
    run.Run();
    EXPECT_EQ(run.AttrAt(2, 2), 0x07);
    EXPECT_EQ(run.AttrAt(36, 11), 0x40);
    EXPECT_EQ(run.RowText(1).substr(0, 20), std::string(20, '\xB1'));
  }
  {
    BookLayout b = MenuBook(6, 10, 1, 60);
    b.menuColours = {0x1E, 0x4F};
    ReaderRun run(b);
    run.Run();
    EXPECT_EQ(MenuStyle(), 1);
    EXPECT_EQ(run.AttrAt(2, 2), 0x1E);
    EXPECT_EQ(run.AttrAt(36, 11), 0x4F);
    // Columns 1 to 20 lie left of the heading bar and shade from light to solid in 11 + 5 + 3 + 1
    // cells.
    EXPECT_EQ(run.RowText(1).substr(0, 20),
              std::string(11, '\xB0') + std::string(5, '\xB1') + "\xB2\xB2\xB2\xDB");
  }
  {
    ReaderRun run(MenuBook(6, 10, 0, 60), MdaAnswers());
    run.Run();
    EXPECT_EQ(MenuStyle(), 60) << "not reset on monochrome";
    EXPECT_EQ(run.AttrAt(2, 2), 0x0F);
    EXPECT_EQ(run.AttrAt(36, 11), 0x70);
  }
}

TEST(RunMenu, OneEntryBooksNeverShowIt) {
  ReaderRun run(MenuBook(1));
  run.Keys({Key('m'), Ext(scan::F10)});
  run.Run();
  EXPECT_EQ(run.RowText(2).substr(0, 6), "line 1");
}

TEST(RunMenu, TallScreenKeepsTheEntriesCentredOnRow14) {
  ReaderRun run(MenuBook(6), VgaColourAnswers(), 50);
  run.Run();
  EXPECT_EQ(run.RowText(11).substr(35, 10), Entry(1, 10));
  EXPECT_EQ(run.CharAt(80, 50), 0xD9) << "the frame follows the screen";
}

}  // namespace
}  // namespace tome
