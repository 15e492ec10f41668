/*
 * Checks the info window laid over a book page: where its frame and centred lines fall, its
 * colours, how it shrinks on short screens, and how the page comes back when it closes. The
 * drawing tests build a ReaderRun, call Start so that a page is on the screen, and mostly go
 * through ShowAndCheck, which queues a check and a closing key before ShowInfo is called. The
 * screen, cursor and console state they read are globals, so copies for comparison are taken
 * between Start and that call. InfoWindowFor is also tested alone, as arithmetic on rows and
 * lines.
 */
#include "programs/info_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "book/book_image.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "platform/video_bios.h"
#include "screen/attributes.h"
#include "screen/cursor.h"
#include "support/reader_run.h"

namespace tome {
namespace {

BookLayout Book(std::vector<std::string> info) {
  BookLayout b;
  b.title = "Info book";
  for (int i = 1; i <= 60; ++i) b.lines.push_back("page line " + std::to_string(i) + " with text");
  b.infoLines = std::move(info);
  return b;
}

// Shows the info window, checking it while it waits; the key given closes it.
void ShowAndCheck(ReaderRun& run, KeyEvent key, const std::function<void()>& check) {
  // The steps are queued first because ShowInfo does not return until a key closes the window. The
  // flag proves that the check ran; without it, a window that did not wait would pass with its
  // checks skipped.
  bool checked = false;
  run.Then([&] {
    check();
    checked = true;
  });
  run.Keys({key});
  ShowInfo();
  EXPECT_TRUE(checked);
}

TEST(InfoScreen, LinesCentredInTheFramedWindow) {
  struct Case {
    std::string text;
    int startCol;
  };
  // startCol is 40 minus half the length, rounded down: 58 letters give 40 - 29 = 11, one gives 40
  // and four give 38. The 0 for the empty text is not used.
  const Case cases[] = {{std::string(58, 'a'), 11}, {"b", 40}, {"", 0}, {"four", 38}};
  std::vector<std::string> info;
  for (const Case& c : cases) info.push_back(c.text);
  ReaderRun run(Book(info));
  run.Start();
  ShowAndCheck(run, Key(' '), [&] {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      int row = static_cast<int>(i) + 8;
      std::string inside = run.RowText(row).substr(9, 61);
      if (cases[i].text.empty()) {
        EXPECT_EQ(inside, std::string(61, ' ')) << row;
        continue;
      }
      EXPECT_EQ(run.RowText(row).substr(cases[i].startCol - 1, cases[i].text.size()),
                cases[i].text);
      EXPECT_EQ(run.CharAt(cases[i].startCol - 1, row), ' ') << row;
    }
    // The frame on columns 9 and 71 of rows 6 and 20; columns 8 and 72 blank.
    EXPECT_EQ(run.CharAt(9, 6), 0xDA);
    EXPECT_EQ(run.CharAt(71, 20), 0xD9);
    EXPECT_EQ(run.CharAt(8, 10), ' ');
    EXPECT_EQ(run.CharAt(72, 10), ' ');
    EXPECT_EQ(run.AttrAt(8, 10), 0x1F);
    EXPECT_EQ(run.AttrAt(72, 20), 0x1F);
    EXPECT_EQ(run.AttrAt(7, 10), NormalAttr);
    EXPECT_EQ(run.AttrAt(73, 10), NormalAttr);
    EXPECT_EQ(run.RowText(5).substr(0, 11), "page line 4");
    EXPECT_EQ(run.RowText(21).substr(0, 10), "page line ");
  });
}

TEST(InfoScreen, EveryKeyGivesBackTheScreenAndCursorAsTheyWere) {
  for (KeyEvent key : {Key('x'), Ext(72), Key(27)}) {
    for (int rows : {25, 43, 50}) {
      SCOPED_TRACE(rows);
      ReaderRun run(Book({"one", "two"}), VgaColourAnswers(), rows);
      run.Start();
      PlaceCursor(12, 9);
      SetCursorShape(6, 7);
      // Both copies are taken after the cursor is moved and reshaped, so the test expects that
      // place and shape back, not what Start left.
      std::array<Cell, ScreenCellCount> before = TextScreen;
      VideoBiosState biosBefore = VideoBios;
      ShowAndCheck(run, key, [&] { EXPECT_EQ(run.CharAt(9, 6), 0xDA); });
      EXPECT_TRUE(TextScreen == before);
      EXPECT_EQ(VideoBios.cursorCol, biosBefore.cursorCol);
      EXPECT_EQ(VideoBios.cursorRow, biosBefore.cursorRow);
      EXPECT_EQ(VideoBios.cursorHidden, biosBefore.cursorHidden);
      EXPECT_EQ(VideoBios.cursorTop, biosBefore.cursorTop);
      EXPECT_EQ(ConsoleAttr, NormalAttr);
    }
  }
}

TEST(InfoScreen, EmptyWindowWithoutInfoLines) {
  ReaderRun run(Book({}));
  run.Start();
  ShowAndCheck(run, Key(' '), [&] {
    EXPECT_EQ(run.CharAt(9, 6), 0xDA);
    for (int row = 7; row <= 19; ++row) {
      EXPECT_EQ(run.RowText(row).substr(9, 61), std::string(61, ' ')) << row;
    }
  });
}

TEST(InfoScreen, MonochromeColours) {
  ReaderRun run(Book({"mono"}), MdaAnswers());
  run.Start();
  ShowAndCheck(run, Key(' '), [&] {
    EXPECT_EQ(run.AttrAt(8, 6), 0x07);
    EXPECT_EQ(run.AttrAt(39, 8), 0x07);
  });
}

TEST(InfoScreen, ACountBeyondTheSlotsShowsTheTen) {
  std::vector<std::string> info;
  for (int i = 1; i <= 10; ++i) info.push_back("info " + std::to_string(i));
  ReaderRun run(Book(info));
  run.Start();
  // The count is changed after Start, so the window's own code must hold it to ten. Ten lines from
  // row 8 end on row 17, which leaves row 18 blank.
  HeaderByte(header::InfoLineCount) = 200;
  ShowAndCheck(run, Key(' '), [&] {
    EXPECT_NE(run.RowText(17).find("info 10"), std::string::npos);
    EXPECT_EQ(run.RowText(18).substr(9, 61), std::string(61, ' '));
    EXPECT_EQ(run.CharAt(9, 20), 0xC0);
  });
}

TEST(InfoScreen, ShorterScreensTakeWhatFits) {
  struct Case {
    int rows, lines;
    InfoWindowRows expected;
  };
  // Expected values are top, bottom, first line, lines shown and rows needed. Ten lines need 14
  // rows: two status rows, two frame rows and the ten. With 21 rows the frame on 6 to 20 still
  // clears the bottom status row; with 20 it moves up to 3 to 17. At 12 rows it takes 2 to 11,
  // leaving rows 3 to 10 for eight lines.
  const Case cases[] = {
      {25, 10, {6, 20, 8, 10, 14}}, {50, 3, {6, 20, 8, 3, 7}},    {21, 10, {6, 20, 8, 10, 14}},
      {20, 10, {3, 17, 5, 10, 14}}, {19, 10, {3, 17, 5, 10, 14}}, {14, 10, {2, 13, 3, 10, 14}},
      {12, 10, {2, 11, 3, 8, 14}},  {12, 4, {2, 11, 4, 4, 8}},    {5, 10, {2, 4, 3, 1, 14}},
      {5, 0, {2, 4, 4, 0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    InfoWindowRows w = InfoWindowFor(c.rows, c.lines);
    EXPECT_EQ(w.top, c.expected.top);
    EXPECT_EQ(w.bottom, c.expected.bottom);
    EXPECT_EQ(w.firstLine, c.expected.firstLine);
    EXPECT_EQ(w.lines, c.expected.lines);
    EXPECT_EQ(w.rowsNeeded, c.expected.rowsNeeded);
    EXPECT_GE(w.top, 2) << "below the top status row";
    EXPECT_LT(w.bottom, c.rows) << "above the bottom status row";
    if (c.rows >= w.rowsNeeded) {
      EXPECT_EQ(w.lines, c.lines) << "every line shown";
    }
    EXPECT_LT(w.firstLine + w.lines - 1, w.bottom);
  }
}

TEST(InfoScreen, OnASmallScreenTheStatusRowsStayAndTheNoticeNamesTheRowsNeeded) {
  ReaderRun run(Book({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}), VgaColourAnswers(), 8);
  run.Start();
  std::array<Cell, ScreenCellCount> before = TextScreen;
  ShowAndCheck(run, Key(' '), [&] {
    EXPECT_EQ(run.CharAt(9, 2), 0xDA);
    EXPECT_EQ(run.CharAt(9, 7), 0xC0);
    for (int row : {1, 8}) {
      for (int col = 1; col <= 80; ++col) {
        ASSERT_TRUE(TextScreen[(row - 1) * 80 + col - 1] == before[(row - 1) * 80 + col - 1])
            << "row " << row;
      }
    }
    EXPECT_EQ(RowsNeeded, 14);
  });
  EXPECT_TRUE(TextScreen == before);
  EXPECT_EQ(RowsNeeded, MinScreenRows) << "the need ends with the window";
}

TEST(InfoScreen, FollowsTheDisplaysSize) {
  ReaderRun run(Book({"1", "2", "3", "4", "5", "6", "7"}));
  run.Start();
  // Queued ahead of the check, so the new size is in force when the window is looked at. Seven
  // lines need 11 rows, so 12 hold them, on rows 4 to 10.
  run.Then([&] { run.backend.size.rows = 12; });
  ShowAndCheck(run, Key(' '), [&] {
    EXPECT_EQ(run.CharAt(9, 2), 0xDA);
    EXPECT_EQ(run.CharAt(9, 11), 0xC0);
    EXPECT_EQ(run.RowText(4).substr(38, 3), " 1 ");
    EXPECT_EQ(run.RowText(10).substr(38, 3), " 7 ");
  });
  // The page as the new size shows it, the window gone.
  EXPECT_EQ(run.RowText(12).substr(0, 4), " L: ");
  EXPECT_EQ(run.RowText(11).substr(0, 21), "page line 10 with tex");
  EXPECT_EQ(run.RowText(1).substr(0, 9), "Info book");
}

TEST(InfoScreen, IOpensItFromThePage) {
  ReaderRun run(Book({"from the loop"}));
  bool shown = false;
  // The step after 'i' runs while the window waits. The space closes the window and leaves 'q' for
  // the page, which makes Run return 0.
  run.Keys({Key('i')});
  run.Then([&] { shown = run.RowText(8).find("from the loop") != std::string::npos; });
  run.Keys({Key(' '), Key('q')});
  EXPECT_EQ(run.Run(), 0);
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace tome
