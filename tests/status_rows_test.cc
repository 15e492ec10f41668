/*
 * Compares the top and bottom rows of the page view with expected text, column by column. Most
 * tests use PageView, which sets the globals the rows are drawn from and calls ShowStatusLine
 * without starting the reader; one test drives the reader with keys instead, to see the rows
 * follow the view. RowText counts rows from 1, while positions in the string it returns count from
 * 0.
 */
#include "book/status_rows.h"

#include <gtest/gtest.h>

#include "book/line_access.h"
#include "book/view_state.h"
#include "menu/menu_table.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "support/reader_run.h"

namespace tome {
namespace {

BookLayout Book(int lines, std::vector<std::string> entries = {}, std::string title = "Title") {
  BookLayout b;
  b.title = std::move(title);
  for (int i = 1; i <= lines; ++i) b.lines.push_back("line");
  for (std::size_t i = 0; i < entries.size(); ++i) b.sectionStarts.push_back(10 + 10 * int(i));
  b.menuEntries = std::move(entries);
  return b;
}

// The page view of a book, with or without a help file found.
std::unique_ptr<ReaderRun> PageView(const BookLayout& b, bool help = false, int top = 1) {
  // The view state is global, so it has to be filled in before ShowStatusLine draws; the run is
  // handed back because the tests read the rows from it.
  auto run = std::make_unique<ReaderRun>(b);
  ScreenRows = run->backend.size.rows;
  PrepareMenu();
  StartAttr = 0x07;
  LineCount = static_cast<int>(b.lines.size());
  HelpFound = help;
  TopLine = top;
  ShowStatusLine();
  return run;
}

TEST(StatusRows, BottomRowNumbers) {
  struct Case {
    int lines, top;
    std::string numbers;
  };
  // The number is the last line on the page: 25 rows less the two status rows leave 23, so top 278
  // ends at 278 + 22 = 300. A short book stops at its own last line. The number takes five places,
  // the percentage four and its sign.
  const std::vector<Case> cases = {
      {300, 1, "   23   8%"},  // 23 / 300 = 7.67%
      {300, 278, "  300 100%"}, {10, 1, "   10 100%"},
      {200, 1, "   23  12%"},  // 11.5% rounds away from zero
      {0, 1, "    0 100%"},    // a book without lines
      {12345, 1, "   23   0%"},
  };
  for (const Case& c : cases) {
    auto run = PageView(Book(c.lines), false, c.top);
    std::string row = run->RowText(25);
    EXPECT_EQ(row.substr(0, 3), " L:");
    EXPECT_EQ(row.substr(3, 10), c.numbers) << c.lines << " lines, top " << c.top;
    EXPECT_EQ(row.substr(14),
              "\x18/\x19, PgUp/Dn,Hm,End, <F>ind, <R>epeat, <P>rint, <T>o file, <Q>uit ");
    EXPECT_EQ(run->AttrAt(80, 25), StatusAttr);
  }
}

TEST(StatusRows, TopRowWithoutMenu) {
  auto run = PageView(Book(50));
  std::string row = run->RowText(1);
  EXPECT_EQ(row.substr(0, 5), "Title");
  EXPECT_EQ(row.substr(64), " <H>elp, <I>nfo ");
  EXPECT_EQ(row.substr(5, 59), std::string(59, ' '));
}

TEST(StatusRows, TopRowWithMenuAndSectionName) {
  {
    auto run = PageView(Book(50, {"First", "Second"}), true);
    std::string row = run->RowText(1);
    EXPECT_EQ(row.substr(60), " F1, <M>enu, <I>nfo ");
    // Before the first section: entry 1. Centred between 8 and 60.
    std::size_t at = row.find("\x15-First");
    ASSERT_NE(at, std::string::npos);
    // Mark and name take 7 columns, 31 to 37, with column 34 in the middle, halfway between 8 and
    // 60.
    EXPECT_EQ(at + 1, 31u);
  }
  {
    auto run = PageView(Book(50, {"First", "Second"}), false, 25);
    std::string row = run->RowText(1);
    EXPECT_EQ(row.substr(65), "<M>enu, <I>nfo ");
    EXPECT_NE(row.find("\x15-Second"), std::string::npos);
    EXPECT_EQ(row.find("First"), std::string::npos) << "the old name is cleared";
  }
}

TEST(StatusRows, NameWiderThanItsSpaceCoversTheCommandWords) {
  std::string name(40, 'N');
  auto run = PageView(Book(50, {name, "x"}, "A title of 24 characters"), true);
  std::string row = run->RowText(1);
  // Left moves in to the title's end + 2 = 26; the name runs past column 60.
  EXPECT_EQ(row.substr(25, 2), "\x15-");
  // The name fills positions 27 to 66, and the command words would begin at 60, so it hides their
  // first seven characters.
  EXPECT_EQ(row.substr(27, 40), name);
}

TEST(StatusRows, ShowPositionFollowsTheView) {
  ReaderRun run(Book(100, {"One", "Two", "Three"}));
  run.Keys({Key(13), Key('+'), Key('+')});
  run.Run();
  EXPECT_NE(run.RowText(1).find("\x15-Three"), std::string::npos);
  EXPECT_EQ(run.RowText(25).substr(3, 10), "   52  52%");
}

TEST(StatusRows, ASectionWithoutAnEntryIsNamedByItsHeading) {
  struct Case {
    const char* what;
    std::vector<std::string> heading;  // the section's first lines
    std::string name;
  };
  // In the last case the cut text has 36 characters and the dots make 39; the next word would not
  // fit within 40.
  const std::vector<Case> cases = {
      {"its first line without codes and page marks, blanks trimmed",
       {"~\x06Third\x04 part  "},
       "Third part"},
      {"blank lines before it passed over", {"", "   ", "  Fourth"}, "Fourth"},
      {"what the page hides left out", {"-C-Screen only\f"}, "Screen only"},
      {"a program line by its description", {"[X :date]Dates"}, "Dates"},
      {"a row of cells by its characters, tilde and all",
       {EncodeCellLine({{0x07, ' ', 2}, {0x07, '~', 1}, {0x07, '/', 1}, {0x07, 'x', 1}}, true)},
       "~/x"},
      {"cut at a word to 40 characters, as an entry",
       {"A heading that goes on and on beyond forty characters"},
       "A heading that goes on and on beyond..."},
  };
  for (const Case& c : cases) {
    // Sections at 10 and 20 with entries, at 30 and 40 without; the page in the last.
    BookLayout b = Book(50, {"One", "Two"});
    b.sectionStarts.insert(b.sectionStarts.end(), {30, 40});
    b.lines[29] = "Not this one";
    for (std::size_t i = 0; i < c.heading.size(); ++i) b.lines[39 + i] = c.heading[i];
    auto run = PageView(b, false, 45);
    std::string row = run->RowText(1);
    EXPECT_NE(row.find("\x15-" + c.name + " "), std::string::npos) << c.what << ": " << row;
    EXPECT_EQ(row.find("Two"), std::string::npos) << c.what;
    // Reading a heading made of cells could leave this global set, and the page's own lines would
    // then be taken for cells.
    EXPECT_FALSE(IsCellLine) << c.what << ": line access is left as it was";
  }
}

TEST(NumberText, RightAlignsAndGrows) {
  EXPECT_EQ(NumberText(23, 5), "   23");
  // The width is a minimum: a longer number keeps all its digits.
  EXPECT_EQ(NumberText(123456, 5), "123456");
  EXPECT_EQ(NumberText(0, 1), "0");
}

}  // namespace
}  // namespace tome
