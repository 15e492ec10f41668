// Following a book's links on the fake backend: the highlight that L moves,
// Enter on a place in the book and on an outside address, the way back, and
// the cells the display is told lead outside.
#include "book/links.h"

#include <gtest/gtest.h>

#include "book/link_table.h"
#include "book/view_state.h"
#include "format/link_block.h"
#include "input/keys.h"
#include "platform/text_screen.h"
#include "screen/attributes.h"
#include "support/numbered_book.h"
#include "support/reader_run.h"

namespace tome {
namespace {

// A book of 60 lines with a margin of 2: line 1 has a link to line 50 and one
// outside, line 50 one back to line 1, line 20 a footnote mark that leads to
// line 55.
BookLayout Book() {
  BookLayout b = NumberedBook(60, {{1, "See the end or this."},
                                   {20, "A remark[^1] here."},
                                   {50, "The end; back."},
                                   {55, "[^1] The note."}});
  b.leftMargin = 2;
  return b;
}

std::vector<BookLink> BookLinks() {
  return {{1, 6, 7, 50, {}},
          {1, 17, 4, 0, "https://example.org/x"},
          {20, 10, 4, 55, {}},
          {50, 11, 4, 1, {}}};
}

class Links : public testing::Test {
 protected:
  void SetUp() override {
    links_ = MakeLinkBlock(BookLinks());
    HelpBlock block = ParseLinkBlock(
        std::span(reinterpret_cast<const uint8_t*>(links_.data()), links_.size()), links_.size());
    ASSERT_EQ(block.kind, TrailerKind::Valid);
    run_.emplace(Book());
    LinkBlock =
        std::span(reinterpret_cast<const uint8_t*>(links_.data()) + block.offset, block.size);
  }
  void TearDown() override { LinkBlock = {}; }

  ReaderRun& run() { return *run_; }
  // The characters of a row's highlighted cells.
  std::string Highlighted(int row) {
    std::string cols;
    for (int c = 1; c <= ScreenColumns; ++c) {
      if (run().AttrAt(c, row) == FoundAttr)
        cols.push_back(static_cast<char>(run().CharAt(c, row)));
    }
    return cols;
  }

  std::string links_;
  std::optional<ReaderRun> run_;
};

TEST_F(Links, LMovesTheHighlightAlongThePageAndRoundAgain) {
  run().Keys({Key('L')});
  run().Then([&] { EXPECT_EQ(Highlighted(2), "the end"); });
  run().Keys({Key('l')});
  run().Then([&] { EXPECT_EQ(Highlighted(2), "this"); });
  run().Keys({Key('L')});
  // Line 20 is on the first page too: its mark, then the first link again.
  run().Then([&] {
    EXPECT_EQ(Highlighted(21), "[^1]");
    EXPECT_EQ(Highlighted(2), "");
  });
  run().Keys({Key('L')});
  run().Then([&] { EXPECT_EQ(Highlighted(2), "the end"); });
  EXPECT_EQ(run().Run(), -1);
}

TEST_F(Links, EnterFollowsAndBackspaceOrAltLeftComesBack) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;
    int topLine;
  };
  const Case cases[] = {
      {"a heading link", {Key('L'), Key(Enter)}, 50},
      {"a footnote", {Key('L'), Key('L'), Key('L'), Key(Enter)}, 55},
      {"Backspace back", {Key('L'), Key(Enter), Key(Backspace)}, 1},
      {"Alt+Left back", {Key('L'), Key(Enter), Ext(scan::AltLeft)}, 1},
      {"two deep and back one", {Key('L'), Key(Enter), Key('L'), Key(Enter), Key(Backspace)}, 50},
      {"Enter without a highlight", {Key(Enter)}, 1},
      {"back with nowhere to go", {Key(Backspace)}, 1},
      {"a moved page drops the highlight", {Key('L'), Ext(scan::PgDn), Key(Enter)}, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    run().Keys(c.keys);
    run().Then([&] { EXPECT_EQ(TopLine, c.topLine); });
    EXPECT_EQ(run().Run(), -1);
  }
}

TEST_F(Links, EnterOnAnOutsideLinkShowsItsAddressUntilTheNextKey) {
  run().Keys({Key('L'), Key('L'), Key(Enter)});
  run().Then([&] {
    EXPECT_EQ(TopLine, 1);
    EXPECT_EQ(run().RowText(25).substr(0, 29), " Link: https://example.org/x ");
  });
  run().Keys({Ext(scan::Down)});
  run().Then([&] { EXPECT_EQ(run().RowText(25).substr(0, 5), " L:  "); });
  EXPECT_EQ(run().Run(), -1);
}

TEST_F(Links, TheBackStackKeepsTheLatestPlaces) {
  // 80 links followed, from line 1 to line 50 and back in turn.
  std::vector<KeyEvent> keys;
  for (int i = 0; i < 80; ++i) {
    for (KeyEvent k : {Key('L'), Key(Enter)}) keys.push_back(k);
  }
  for (int i = 1; i < BackStackDepth; ++i) keys.push_back(Key(Backspace));
  run().Keys(keys);
  // The last 64 places are kept: back 63 times is line 50, once more line 1, and no further.
  run().Then([&] { EXPECT_EQ(TopLine, 50); });
  run().Keys({Key(Backspace)});
  run().Then([&] { EXPECT_EQ(TopLine, 1); });
  run().Keys({Key(Backspace)});
  run().Then([&] { EXPECT_EQ(TopLine, 1); });
  EXPECT_EQ(run().Run(), -1);
}

TEST_F(Links, OnlyOutsideLinksAreGivenToTheDisplayWithTheirCells) {
  run().Start();
  ASSERT_EQ(RowHyperlinks[1].size(), 1u);
  const Hyperlink& h = RowHyperlinks[1][0];
  EXPECT_EQ(h.address, "https://example.org/x");
  // "  See the end or this.": "this" from column 17, counted from 0.
  EXPECT_EQ(h.first, 17);
  EXPECT_EQ(h.last, 20);
  EXPECT_EQ(run().RowText(2).substr(17, 4), "this");
  EXPECT_TRUE(RowHyperlinks[20].empty());
}

}  // namespace
}  // namespace tome
