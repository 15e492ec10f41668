/*
 * Changes the display size in the middle of a run and checks that the page, the menu and the quit
 * questions are laid out for the new size. A script mixes keys with steps that change the size or
 * look at the screen, and the reader works through it in order. Run returns -1 when the script
 * runs out before the reader has quit, so the screen can be examined as it stood.
 */
#include <gtest/gtest.h>

#include "book/view_state.h"
#include "input/keys.h"
#include "platform/machine.h"
#include "platform/video_bios.h"
#include "screen/adapter.h"
#include "support/numbered_book.h"
#include "support/reader_run.h"

namespace tome {
namespace {

BookLayout Book(int menuEntries) {
  return Titled(WithEntries(NumberedBook(100), menuEntries, 10), "Resize");
}

// The display's size changes while the reader waits.
void ResizeTo(ReaderRun& run, int rows) {
  // Only the display's reported size changes here; the reader has to notice it, so checks belong
  // in a later step.
  run.backend.size.rows = rows;
}

TEST(Resize, PageViewFitsTheNewSizeAtOnce) {
  ReaderRun run(Book(0));
  run.Then([&] { ResizeTo(run, 43); });
  run.Then([&] {
    EXPECT_EQ(ScreenRows, 43);
    EXPECT_EQ(run.RowText(43).substr(0, 13), " L:   41  41%");
    EXPECT_EQ(run.RowText(42).substr(0, 7), "line 41");
  });
  run.Keys({Ext(scan::PgDn)});
  // A page down keeps one line in view: the old last line, 41, is the new top.
  run.Then([&] { EXPECT_EQ(TopLine, 41); });
  run.Then([&] { ResizeTo(run, 10); });
  run.Keys({Ext(scan::Down)});
  EXPECT_EQ(run.Run(), -1);
  // Ten rows show eight lines, 41 to 48; Down moves them to 42 to 49.
  EXPECT_EQ(run.RowText(10).substr(0, 13), " L:   49  49%");
  EXPECT_EQ(run.RowText(9).substr(0, 7), "line 49");
}

TEST(Resize, MenuIsDrawnAtTheNewSize) {
  ReaderRun run(Book(4));
  run.Then([&] { ResizeTo(run, 30); });
  run.Keys({Ext(scan::Down), Key(27)});
  run.Then([&] { ResizeTo(run, 50); });
  run.Keys({Key('n'), Key(13)});
  EXPECT_EQ(run.Run(), -1);
  // The entry chosen with Down survives the resize and the refused quit, so Enter still opens it.
  EXPECT_EQ(TopLine, 20);
  EXPECT_EQ(run.RowText(50).substr(0, 4), " L: ");
}

TEST(Resize, MenuQuitBoxAndFrameFollowTheSize) {
  ReaderRun run(Book(4));
  run.Keys({Key(27)});
  run.Then([&] { ResizeTo(run, 50); });
  EXPECT_EQ(run.Run(), -1);
  EXPECT_EQ(run.CharAt(1, 50), 0xC0) << "the frame's corner on the new last row";
  // The box moves to the middle of the 50 rows, and its 12 characters are centred: (80 - 12) / 2 =
  // 34 columns before them.
  EXPECT_EQ(run.RowText(26).substr(34, 12), "Quit ? (Y/N)");
}

TEST(Resize, QuitQuestionIsAskedAgainOnTheNewBottomRow) {
  ReaderRun run(Book(0));
  run.Keys({Key(27)});
  run.Then([&] { ResizeTo(run, 30); });
  EXPECT_EQ(run.Run(), -1);
  EXPECT_EQ(run.RowText(30).substr(0, 17), "  Quit? (Y/N) Y  ");
  EXPECT_EQ(VideoBios.cursorRow + 1, 30);
}

}  // namespace
}  // namespace tome
