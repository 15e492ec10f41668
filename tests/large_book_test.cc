// The reader on a large image: its loading, line access, status rows, menu
// and swapping.
#include <gtest/gtest.h>

#include <algorithm>

#include "book/book_image.h"
#include "book/bound_book.h"
#include "book/line_access.h"
#include "book/sections.h"
#include "book/status_rows.h"
#include "book/view_state.h"
#include "format/large_image.h"
#include "format/trailer.h"
#include "input/keys.h"
#include "menu/contents_menu.h"
#include "menu/menu_list.h"
#include "menu/menu_table.h"
#include "programs/swap.h"
#include "programs_fixture.h"
#include "screen/attributes.h"
#include "screen/windows.h"
#include "search_run.h"
#include "support/fake_reader.h"
#include "support/numbered_book.h"
#include "support/reader_run.h"
#include "support/temp_folder.h"

namespace tome {
namespace {

// "line 1" ... with a section every `every` lines from line 1, named by
// `names` in turn and numbered, every third one a level deeper.
BookLayout BigBook(int lines, int every, std::vector<std::string> names = {"Entry"}) {
  BookLayout b = Titled(NumberedBook(lines), "Large");
  b.menuStyle = 2;
  for (int start = 1, i = 1; start <= lines; start += every, ++i) {
    b.sectionStarts.push_back(start);
    b.menuEntries.push_back(names[(i - 1) % names.size()] + " " + std::to_string(i));
    b.menuLevels.push_back(i % 3 == 0 ? 2 : 1);
  }
  return b;
}

TEST(LargeBook, LinesAndSectionsReadThroughTheSameAccess) {
  ReaderRun run(BigBook(20000, 100), VgaColourAnswers(), 25, ImageKind::Large);
  EXPECT_TRUE(IsLargeBook());
  EXPECT_EQ(HeaderLineCount(), 20000) << "more lines than a classic image holds";
  EXPECT_EQ(SectionCount(), 200);
  EXPECT_EQ(MenuEntryCount(), 200);
  // Start is not called here, so the test sets the line count itself before reading lines.
  LineCount = HeaderLineCount();
  for (int line : {1, 16801, 20000}) {
    String255 s;
    GetLineText(static_cast<unsigned>(line), s, false);
    EXPECT_EQ(s.View(), "line " + std::to_string(line));
  }
  String255 past;
  GetLineText(20001, past, false);
  EXPECT_TRUE(past.Empty());
  EXPECT_EQ(MenuEntries(150), "Entry 150");
  EXPECT_EQ(MenuLevel(150), 2);
  EXPECT_EQ(MenuLevel(151), 1);
  struct Case {
    int top, section, start, end;
  };
  for (const Case& c : {Case{1, 1, 1, 100}, Case{100, 1, 1, 100}, Case{101, 2, 101, 200},
                        Case{19999, 200, 19901, 20000}}) {
    TopLine = c.top;
    EXPECT_EQ(CurrentSectionStart(), c.start) << c.top;
    EXPECT_EQ(CurrentSection, c.section) << c.top;
    EXPECT_EQ(CurrentSectionEnd(), c.end) << c.top;
  }
}

TEST(LargeBook, StatusRowsShowEightDigitsBesideThePercentageAndTheName) {
  ReaderRun run(BigBook(300, 100, {"Chapter"}), VgaColourAnswers(), 25, ImageKind::Large);
  PrepareMenu();
  struct Case {
    int lines, top;
    std::string numbers, name;
  };
  // The counts stand for books too large to build here; the rows read only them.
  for (const Case& c : {Case{12345678, 12345656, " L: 12345678 100%", "Chapter 3"},
                        Case{12345678, 1, " L:       23   0%", "Chapter 1"},
                        Case{1234567, 617273, " L:  617295  50%", "Chapter 3"}}) {
    // The row names the last line in view, 22 below the top: 12345656 + 22 = 12345678 is 100%, and
    // 1 + 22 = 23 is 0%. The number takes as many places as the line count has digits, so 617295
    // of 1234567 is set in seven. The book built here has three sections, so both far top lines
    // fall in the third.
    LineCount = c.lines;
    TopLine = c.top;
    ShowStatusLine();
    std::string row = run.RowText(25);
    EXPECT_EQ(row.substr(0, c.numbers.size()), c.numbers) << c.lines;
    // Shorter numbers are filled out to 19 characters, so the key help starts in column 20 in each
    // case.
    EXPECT_EQ(row.substr(c.numbers.size(), 19 - c.numbers.size()),
              std::string(19 - c.numbers.size(), ' '));
    EXPECT_EQ(row.substr(19), "PgUp/Dn,Hm,End, <F>ind, <R>epeat, <P>rint, <T>o file, <Q>uit ");
    EXPECT_NE(run.RowText(1).find("\x15-" + c.name), std::string::npos) << run.RowText(1);
  }
  // A large book of a classic size keeps the classic row.
  LineCount = 300;
  TopLine = 1;
  ShowStatusLine();
  EXPECT_EQ(run.RowText(25).substr(0, 19), " L:   23   8% \x18/\x19, ");
  EXPECT_NE(run.RowText(1).find("\x15-Chapter 1"), std::string::npos);
}

TEST(ListMenu, MovesKeepTheHighlightInView) {
  struct Case {
    ListMenuView from;
    uint8_t key;
    ListMenuView to;
  };
  // 100 entries, 20 rows.
  const std::vector<Case> cases = {
      {{1, 1}, scan::Down, {2, 1}},     {{20, 1}, scan::Down, {21, 2}},
      {{1, 1}, scan::Up, {100, 81}},    {{100, 81}, scan::Down, {1, 1}},
      {{5, 1}, scan::PgDn, {25, 21}},   {{95, 81}, scan::PgDn, {100, 81}},
      {{25, 21}, scan::PgUp, {5, 1}},   {{3, 1}, scan::PgUp, {1, 1}},
      {{50, 40}, scan::End, {100, 81}}, {{50, 40}, scan::Home, {1, 1}},
      {{50, 40}, scan::Left, {50, 40}}, {{40, 40}, scan::Up, {39, 39}},
  };
  // A view is the highlighted entry and the first one in sight; the last screenful starts at 100 -
  // 20 + 1 = 81. Up and Down wrap at the ends, and a step past the edge scrolls by one, as 20 to
  // 21 moves the first from 1 to 2. Page keys move by 20 but stop at the ends, so 95 goes to 100.
  // Left changes nothing.
  for (const Case& c : cases) {
    ListMenuView v = ListMenuMove(c.from, 100, 20, c.key);
    EXPECT_EQ(v.entry, c.to.entry) << c.from.entry << " key " << int(c.key);
    EXPECT_EQ(v.first, c.to.first) << c.from.entry << " key " << int(c.key);
  }
  // A page down from 1 would reach 21 and is held to 5. The first entry stays 1, though 5 - 20 + 1
  // is below it.
  ListMenuView few = ListMenuMove({1, 1}, 5, 20, scan::PgDn);
  EXPECT_EQ(few.entry, 5);
  EXPECT_EQ(few.first, 1);
}

TEST(ListMenu, TypedLetterGoesToTheNextEntryStartingWithIt) {
  ReaderRun run(BigBook(100, 10, {"Alpha", "beta", "Gamma", "Beta"}), VgaColourAnswers(), 25,
                ImageKind::Large);
  // Entries: Alpha 1, beta 2, Gamma 3, Beta 4, Alpha 5, ... Beta 8, Alpha 9, beta 10.
  EXPECT_EQ(NextEntryStartingWith(1, 'B'), 2);
  EXPECT_EQ(NextEntryStartingWith(2, 'B'), 4) << "either case";
  EXPECT_EQ(NextEntryStartingWith(10, 'A'), 1) << "round from the last";
  EXPECT_EQ(NextEntryStartingWith(3, 'G'), 7);
  // The search begins after the entry it is given: from 7 it passes 8 to 10, goes round and stops
  // at 3.
  EXPECT_EQ(NextEntryStartingWith(7, 'G'), 3);
  EXPECT_EQ(NextEntryStartingWith(4, 'Z'), 4) << "none: no move";
}

TEST(ListMenu, ListsEverySectionInOneScrollingColumn) {
  BookLayout b = BigBook(2000, 10);
  b.headings = {"Contents"};
  // Entry 70 is on level 1, so no indent widens it. Its 69 characters set the width of the bar,
  // and the column below becomes 41 - 34 = 7.
  b.menuEntries[69] = "Entry 70, whose name is a good deal longer than twenty-two characters";
  ReaderRun run(b, VgaColourAnswers(), 24, ImageKind::Large);
  // Rows 5..22 hold 18 entries under one heading between its bars.
  const int width = static_cast<int>(b.menuEntries[69].size());
  const int column = 41 - width / 2;
  run.Then([&] {
    EXPECT_NE(run.RowText(2).find("Contents"), std::string::npos);
    EXPECT_EQ(run.RowText(1).substr(20, 41), std::string(41, '\xDF'));
    EXPECT_EQ(run.RowText(3).substr(20, 41), std::string(41, '\xDC'));
    EXPECT_EQ(run.RowText(4).substr(column - 1, 10), std::string(10, ' '));
    EXPECT_EQ(run.RowText(5).substr(column - 1, 7), "Entry 1");
    EXPECT_EQ(run.RowText(7).substr(column - 1, 9), "  Entry 3") << "a level deeper";
    EXPECT_EQ(run.RowText(22).substr(column - 1, 10), "  Entry 18");
    EXPECT_EQ(run.CharAt(80, 22), 0x19) << "more below";
    EXPECT_EQ(run.AttrAt(column, 5), 0x30);
    EXPECT_EQ(run.AttrAt(column + width - 1, 5), 0x30) << "the bar as wide as the widest entry";
    EXPECT_EQ(run.RowText(24).substr(3, 74),
              " Select with arrow keys, Enter to accept, <C>ancel, Escape or \"Q\" to quit ");
  });
  // Each page down moves 18 entries, from 1 to 19, 37 and 55, and Down goes on to 56 with 55 still
  // on top. Entry n is then on row n - 50, so 70 is on row 20 and 72 on row 22.
  run.Keys({Ext(scan::PgDn), Ext(scan::PgDn), Ext(scan::PgDn), Ext(scan::Down)});
  run.Then([&] {
    // Past entry 56, the most a classic menu holds.
    EXPECT_EQ(run.RowText(5).substr(column - 1, 8), "Entry 55");
    EXPECT_EQ(run.AttrAt(column, 6), 0x30);
    EXPECT_EQ(run.RowText(6).substr(column - 1, 8), "Entry 56");
    EXPECT_EQ(run.RowText(20).substr(column - 1, width), b.menuEntries[69]) << "not cut";
    EXPECT_EQ(run.RowText(22).substr(column - 1, 10), "  Entry 72");
    EXPECT_EQ(run.CharAt(80, 5), 0x18) << "more above";
  });
  run.Keys({Key('e')});
  run.Then([&] { EXPECT_EQ(run.AttrAt(column, 7), 0x30) << "the next entry with an E"; });
  run.Keys({Key('C')});
  run.Then([&] {
    EXPECT_EQ(TopLine, 1) << "C leaves the page where it was";
    // The menu remembers its highlight when left with C: 'e' had moved it from 56 to 57.
    EXPECT_EQ(MenuEntry, 57);
  });
  // End shows the last screenful, entries 183 to 200, so the mark for more below is gone from row
  // 22.
  run.Keys({Key('m'), Ext(scan::End)});
  run.Then([&] {
    EXPECT_EQ(run.RowText(22).substr(column - 1, 10), "Entry 200 ");
    EXPECT_EQ(run.CharAt(80, 22), 0xB3);
  });
  run.Keys({Key(13)});
  EXPECT_EQ(run.Run(), -1);
  // Entry 200 starts at 199 * 10 + 1 = 1991. The page opens exactly there, although only ten lines
  // of the book remain.
  EXPECT_EQ(TopLine, 1991);
  EXPECT_EQ(run.RowText(2).substr(0, 9), "line 1991");
  EXPECT_NE(run.RowText(1).find("\x15-Entry 200"), std::string::npos);
}

TEST(ListMenu, EscAsksAndQQuitsAsInTheClassicMenu) {
  ReaderRun run(BigBook(500, 10), VgaColourAnswers(), 25, ImageKind::Large);
  // Moving down first makes the later check mean something: entry 2 shows that N returns to the
  // menu as it was, not to its start.
  run.Keys({Ext(scan::Down), Key(27)});
  run.Then([&] { EXPECT_EQ(run.RowText(13).substr(34, 12), "Quit ? (Y/N)"); });
  run.Keys({Key('n')});
  run.Then([&] {
    EXPECT_EQ(run.RowText(13).find("Quit"), std::string::npos);
    EXPECT_EQ(MenuEntry, 2);
  });
  run.Keys({Key('q')});
  EXPECT_EQ(run.Run(), 0);
}

TEST(LargeBook, MovesSearchAndEndFromTheIndex) {
  BookLayout b = BigBook(30000, 1000);
  b.lines[28499] = "the needle lies here";
  ReaderRun run(b, VgaColourAnswers(), 25, ImageKind::Large);
  run.Keys({Key('c'), Ext(scan::End)});
  run.Then([&] {
    // End puts the last line on row 24, just above the bottom status row: 29978 + 22 = 30000.
    EXPECT_EQ(TopLine, 30000 - 22);
    EXPECT_EQ(run.RowText(24).substr(0, 10), "line 30000");
    EXPECT_EQ(run.RowText(25).substr(0, 13), " L:30000 100%");
  });
  run.Keys({Ext(scan::Home), Key('+'), Key('+')});
  run.Then([&] { EXPECT_EQ(TopLine, 2001); });
  run.Keys(Typed("fNEEDLE\r") + std::vector<KeyEvent>{Key('g')});
  run.Then([&] {
    EXPECT_EQ(TopLine, 28500 - 10);
    EXPECT_EQ(run.RowText(12).substr(0, 20), "the needle lies here");
    EXPECT_EQ(run.AttrAt(5, 12), FoundAttr);
  });
  // From 28490 the first '-' goes to the start of its own section, 28001, and the second to the
  // section before, 27001.
  run.Keys({Key('-'), Key('-')});
  EXPECT_EQ(run.Run(), -1);
  EXPECT_EQ(TopLine, 27001);
}

TEST(LargeBook, SearchShowsItsProgressAndStopsOnEsc) {
  BookLayout b = BigBook(30000, 1000);
  b.lines[28999] = "a needle";
  SearchRun failing(b, 25, ImageKind::Large);
  // Moving the clock on at each reading makes the search seem to last long enough to present its
  // progress.
  failing.watch.msPerClockRead = 1;
  failing.Keys(std::vector{Key('c')} + Find("nowhere"));
  EXPECT_EQ(failing.Run(), -1);
  std::vector<int> shown;
  for (const auto& p : failing.watch.presented) {
    // The prefix is 12 characters long, so stoi starts at the percentage and stops at the first
    // character that is not a digit.
    if (p.bottomRow.starts_with(" Searching (")) shown.push_back(std::stoi(p.bottomRow.substr(12)));
  }
  ASSERT_GT(shown.size(), 2u);
  EXPECT_EQ(shown.front(), 0) << "line 80 of 30000";
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_GE(shown.back(), 90) << "through the whole book";
  EXPECT_NE(failing.watch.pausedRow.find("- Global search unsuccessful -"), std::string::npos);

  SearchRun stopped(b, 25, ImageKind::Large);
  // Esc is queued behind the search's own keys, so the search itself meets it, long before it can
  // reach the needle.
  stopped.Keys(std::vector{Key('c')} + Find("needle") + std::vector{Key(27)});
  EXPECT_EQ(stopped.Run(), -1);
  EXPECT_EQ(FoundLine(), 0) << "stopped before line 29000";
  EXPECT_EQ(TopLine, 1);
}

TEST(LargeBook, SwapKeepsOnlyTheHeaderAndTheWindowsAndTheTextStaysMapped) {
  ProgramPlace place;
  ReaderRun run(BigBook(1000, 100), VgaColourAnswers(), 25, ImageKind::Large);
  LineCount = HeaderLineCount();
  ProgramPlace::Program(place.bin, "child");
  ColourScheme() = 7;  // a header byte changed in memory
  // The window spans 65 columns and 15 rows, or 975 cells. It must be open before PrepareSwap for
  // its cells to count in the size checked next.
  OpenWindow(8, 6, 72, 20, 15, 1, 1);
  ASSERT_TRUE(PrepareSwap(place.SwapFile().string()));
  EXPECT_EQ(SwapImageSize, static_cast<int64_t>(HeaderSize + 65 * 15 * sizeof(Cell)));
  std::string during;
  // The text and header are read while the child runs, when a part wrongly swapped out would be
  // missing, and kept for checks after the call.
  run.backend.whileRunning = [&] {
    String255 s;
    GetLineText(999, s, false);
    during = std::string(s.View()) + (ColourScheme() == 7 ? " with the header" : "");
  };
  EXPECT_EQ(ExecSwapped((place.bin / "child").string(), ""), 0);
  EXPECT_EQ(during, "line 999") << "the text stays; the header is given back";
  EXPECT_EQ(ColourScheme(), 7);
  EXPECT_EQ(BookTitle(), "Large");
  ReleaseSwap();
  CloseWindow();
}

class LargeBoundBook : public ::testing::Test {
 protected:
  // The blocks of their own again, as at the start of a run.
  ~LargeBoundBook() override { LoadImageBytes(std::vector<uint8_t>(ImageSize, 0).data()); }

  BoundBook Bind(const std::vector<uint8_t>& image) {
    std::string file = FakeReader() + std::string(image.begin(), image.end()) +
                       MakeTrailer(static_cast<uint32_t>(image.size()), LargeTrailerFormat);
    TempFolder::Write(path_, file);
    return LoadBoundBook(path_);
  }
  // Stores the value low byte first: 0x7FFFFFFF becomes FF FF FF 7F. The caller must keep at + 3
  // inside the image.
  static void Put32(std::vector<uint8_t>& image, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  // folder_ must stand before path_, which is made from it.
  TempFolder folder_;
  std::string path_ = folder_.Path("reader");
};

TEST_F(LargeBoundBook, ASoundImageIsMappedAndDamagedOrNewerOnesRefused) {
  const std::vector<uint8_t> good = WriteLargeImage(BigBook(3000, 500)).image;
  ASSERT_EQ(Bind(good), BoundBook::Loaded);
  EXPECT_TRUE(IsLargeBook());
  EXPECT_EQ(BookTitle(), "Large");
  EXPECT_EQ(HeaderLineCount(), 3000);
  EXPECT_EQ(MenuEntries(6), "Entry 6");

  std::vector<uint8_t> newer = good;
  Put32(newer, 8, LargeFormatVersion + 1);
  EXPECT_EQ(Bind(newer), BoundBook::Newer);
  EXPECT_NE(BoundBookProblem(BoundBook::Newer).find("needs a newer tome reader"),
            std::string::npos);
  // A trailer of a format after the large one is as newer, not read as either.
  std::string file = FakeReader() + std::string(good.begin(), good.end()) +
                     MakeTrailer(static_cast<uint32_t>(good.size()), LargeTrailerFormat + 1);
  TempFolder::Write(path_, file);
  EXPECT_EQ(LoadBoundBook(path_), BoundBook::Newer);

  struct Case {
    std::size_t field;
    uint32_t value;
    const char* what;
  };
  for (const Case& c : {Case{56, 0xFFFFFF00u, "line index"}, Case{24, 1u << 25, "line count"},
                        Case{96, static_cast<uint32_t>(good.size()), "text"},
                        Case{72, 7, "menu table inside the header"}}) {
    // Each case starts again from the sound image, so one wrong field alone must bring the
    // refusal. The text case points exactly at the image's end, the first offset outside it.
    std::vector<uint8_t> bad = good;
    Put32(bad, c.field, c.value);
    EXPECT_EQ(Bind(bad), BoundBook::DamagedTables) << c.what;
  }
  EXPECT_NE(BoundBookProblem(BoundBook::DamagedTables).find("its tables point outside it"),
            std::string::npos);
}

TEST_F(LargeBoundBook, TableEntriesThatPointOutsideReadAsNothing) {
  std::vector<uint8_t> image = WriteLargeImage(BigBook(50, 10)).image;
  // The check sees the sound image and the entries are changed afterwards, so the reading
  // functions themselves must cope with them. The offsets it returns show where to make the
  // changes.
  LargeImageCheck check = CheckLargeImage(image);
  ASSERT_EQ(check.kind, LargeImageKind::Valid);
  const LargeHeader& h = check.header;
  Put32(image, h.lineIndex + 4 * 2, 0xFFFFFFF0u);             // line 3
  Put32(image, h.sectionTable + 4 * 1, 0x7FFFFFFFu);          // section 2
  Put32(image, h.menuTable + LargeMenuRecordSize * 2, 1000);  // entry 3's text
  ViewLargeImage(image.data(), h);
  LineCount = HeaderLineCount();
  String255 s;
  GetLineText(3, s, true);
  EXPECT_TRUE(s.Empty());
  GetLineText(4, s, true);
  EXPECT_EQ(s.View(), "line 4");
  // A start past the end is held to the last line, 50, whereas a broken line or menu entry reads
  // as empty and the entry after it still reads correctly.
  EXPECT_EQ(SectionStarts(2), 50) << "within the book";
  EXPECT_EQ(MenuEntries(3), "");
  EXPECT_EQ(MenuEntries(4), "Entry 4");
}

}  // namespace
}  // namespace tome
