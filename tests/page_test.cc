/*
 * Checks how stored book lines become screen rows: which characters land in which column, in which
 * attribute, and when a marker shows that text is hidden to the left or right. Most tests go
 * through Draw, which starts a reader on a one-line book and draws that line on row 2; Attr then
 * reads the attributes of the same row. The last two tests start a reader of their own to check
 * the page as a whole and the mark that follows it. The view is held in variables outside the
 * reader, such as TopLine, ColumnOffset and MarkOn, so a test changes them after Start and draws
 * again to see the effect.
 */
#include "book/page.h"

#include <gtest/gtest.h>

#include <string>

#include "book/view_state.h"
#include "screen/attributes.h"
#include "support/reader_run.h"

namespace tome {
namespace {

constexpr uint8_t Normal = 0x07;  // scheme 0 on a colour display
// What the byte \x06 in a stored line switches to; the byte \x05 switches back to Normal.
constexpr uint8_t Code6 = 0x0E;

// A string of more than 80 bytes is cut, not refused, so an expected row must not be longer. One
// byte stands for one column.
std::string Padded(std::string s) {
  s.resize(80, ' ');
  return s;
}

class PageTest : public ::testing::Test {
 protected:
  // Draws `stored` as line 1 on row 2 of a book with this margin, shifted by offset.
  std::string Draw(const std::string& stored, int margin = 0, int offset = 0) {
    BookLayout b;
    b.leftMargin = static_cast<uint8_t>(margin);
    // In a packed book the byte \x7f stands for the first dictionary entry and \x80 for the
    // second, here an empty one.
    b.packed = true;
    b.dictionary = {"abcdef", ""};
    b.lines = {stored};
    run_ = std::make_unique<ReaderRun>(b);
    run_->Start();
    // Start has already drawn the page, so the shift shows only once ShowLine draws the row again.
    ColumnOffset = offset;
    ShowLine(1, 2);
    return run_->RowText(2);
  }
  uint8_t Attr(int col) const { return run_->AttrAt(col, 2); }

  // Null until the first Draw, so Attr may be called only after one. The next Draw replaces it,
  // and Attr then reads the new row.
  std::unique_ptr<ReaderRun> run_;
};

TEST_F(PageTest, LayoutOfTextLines) {
  struct Case {
    const char* what;
    std::string stored;
    int margin, offset;
    std::string shown;
  };
  const std::string eighty(80, 'x');
  // A marker takes the place of a character in column 1 or 80. Shifted by 3, "0123456789" would
  // begin with the 3, but the marker covers it and "456789" follows. On the right, 81 characters
  // show 79 and the marker, so the 80th is covered too. Tabs go to columns 9, 17 and so on:
  // shifted by 4, the tab of "\tab" has four blanks left, the marker covers one and three remain.
  const std::vector<Case> cases = {
      {"margin before the text", "word", 5, 0, "     word"},
      {"80 characters fit", eighty, 0, 0, eighty},
      {"81 characters: the hidden one has the marker", eighty + "y", 0, 0,
       std::string(79, 'x') + "\xaf"},
      {"82 characters: the marker", eighty + "yz", 0, 0, std::string(79, 'x') + "\xaf"},
      {"a tilde and a colour code past column 80 hide nothing", eighty + "~\x05", 0, 0, eighty},
      {"a character after a tilde past column 80", eighty + "~y", 0, 0,
       std::string(79, 'x') + "\xaf"},
      {"a tab past column 80 hides only blanks", eighty + "\t", 0, 0, eighty},
      {"a character after a tab past column 80", eighty + "\ty", 0, 0,
       std::string(79, 'x') + "\xaf"},
      {"81 columns of a shifted line", eighty + "yzwv", 0, 3,
       "\xae" + std::string(76, 'x') + "yz\xaf"},
      {"tilde takes no column", "a~b", 0, 0, "ab"},
      {"form feed is a blank",
       "a\x0c"
       "b",
       0, 0, "a b"},
      {"tab at column 76 reaches 80", std::string(75, '.') + "\t", 0, 0, std::string(75, '.')},
      {"a character after a tab at column 76", std::string(75, '.') + "\tz", 0, 0,
       std::string(75, '.') + "    \xaf"},
      {"screen-only prefix hidden", "-C-shown", 0, 0, "shown"},
      {"program prefix hidden up to the first ]", "[X -P date]Run it] now", 0, 0, "Run it] now"},
      {"program line without ] shows whole", "[X no bracket", 0, 0, "[X no bracket"},
      {"dictionary entry expands", "x\x7fy", 0, 0, "xabcdefy"},
      {"empty entry takes no column", "x\x80y", 0, 0, "xy"},
      {"entry cut at column 80 with more after it", std::string(77, '.') + "\x7f", 0, 0,
       std::string(77, '.') + "ab\xaf"},
      {"entry whose last letter is past column 80", std::string(75, '.') + "\x7f", 0, 0,
       std::string(75, '.') + "abcd\xaf"},
      {"entry that ends at column 80", std::string(74, '.') + "\x7f", 0, 0,
       std::string(74, '.') + "abcdef"},
      {"shift by three", "0123456789", 0, 3,
       "\xae"
       "456789"},
      {"shift within the margin", "word", 5, 3, "\xae word"},
      {"shift past the whole line", "short", 0, 40, "\xae"},
      {"shifted tab shows its remaining blanks", "\tab", 0, 4, "\xae   ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Draw(c.stored, c.margin, c.offset), Padded(c.shown)) << c.what;
  }
}

TEST_F(PageTest, ColourCodesSetTheAttributeAndNeverCarryOver) {
  // The literals are split because a hex escape takes in all the hex digits after it: "\x06bc"
  // would be read as a single code. With a margin of 2 the letters a, b, c and d stand in columns
  // 3 to 6.
  Draw(
      "a\x06"
      "bc\x05"
      "d",
      2);
  EXPECT_EQ(Attr(1), Normal);
  EXPECT_EQ(Attr(3), Normal);
  EXPECT_EQ(Attr(4), Code6);
  EXPECT_EQ(Attr(5), Code6);
  EXPECT_EQ(Attr(6), Normal);
  // The fill after the text keeps the attribute in force at the line's end.
  Draw(
      "a\x06"
      "b");
  EXPECT_EQ(Attr(80), Code6);
}

// The colour code lies left of the visible part and must still take effect. Three letters are
// shifted out and the marker covers the fourth, which leaves "light" in columns 2 to 6.
TEST_F(PageTest, ShiftedHighlightKeepsItsColour) {
  EXPECT_EQ(Draw("\x06"
                 "highlight\x05",
                 0, 3),
            Padded("\xae"
                   "light"));
  EXPECT_EQ(Attr(2), Code6);
  EXPECT_EQ(Attr(6), Code6);
  EXPECT_EQ(Attr(7), Normal);
}

TEST_F(PageTest, ShiftedPackedLineShowsTheEntryReachingIn) {
  struct Case {
    int margin, offset;
    std::string shown;
  };
  const std::string left = "\xae";
  // "x", colour code 6, the entry "abcdef", "y": packed, and stored plain (byte 1 first).
  const std::string packed = "x\x06\x7fy";
  const std::string plain = std::string("\x01x\x06") + "abcdefy";
  // With margin 3 and shift 5, x is in column 4 and the entry in columns 5 to 10. Columns 4 and 5
  // are shifted out, the marker covers b, and "cdefy" follows.
  const std::vector<Case> cases = {
      {0, 3, left + "defy"},
      {3, 5, left + "cdefy"},
      {0, 6, left + "y"},
  };
  for (const Case& c : cases) {
    std::string where =
        "margin " + std::to_string(c.margin) + ", shift " + std::to_string(c.offset);
    EXPECT_EQ(Draw(plain, c.margin, c.offset), Padded(c.shown)) << where << ", plain";
    EXPECT_EQ(Draw(packed, c.margin, c.offset), Padded(c.shown)) << where << ", packed";
    // Starts at 2 because column 1 holds the marker, not a character of the line.
    for (int col = 2; col <= static_cast<int>(c.shown.size()); ++col) {
      EXPECT_EQ(Attr(col), Code6) << where << ", column " << col;
    }
  }
}

TEST_F(PageTest, MarkedLineIsWhollyInMarkAttr) {
  Draw("");
  MarkOn = true;
  MarkFirst = MarkLast = 1;
  ShowLine(1, 2);
  EXPECT_EQ(Attr(1), MarkAttr);
  Draw(
      "a\x06"
      "b\x05"
      "c");
  MarkOn = true;
  MarkFirst = MarkLast = 1;
  ShowLine(1, 2);
  // The plain letter, the one in colour 6, the one after the code back to normal, and the fill:
  // the mark overrides them all.
  for (int col : {1, 2, 3, 80}) EXPECT_EQ(Attr(col), MarkAttr) << col;
  // MarkOn is not part of the run, so it is put back for the tests that come after.
  MarkOn = false;
}

// The shift of 5 is still in force, yet a line that does not exist has no hidden text and so gets
// no left marker.
TEST_F(PageTest, LinesPastTheEndAreBlankWithoutMarker) {
  Draw("x", 0, 5);
  ShowLine(2, 3);
  EXPECT_EQ(run_->RowText(3), std::string(80, ' '));
  EXPECT_EQ(run_->AttrAt(1, 3), Normal);
}

TEST_F(PageTest, CellLinesIgnoreTheMarginAndMarkCellsPastColumn80) {
  // Each run is an attribute, a character and a count. The 100 cells show 50 of the first run and
  // 29 of the second before the marker, and the margin of 6 moves nothing.
  std::string line = EncodeCellLine({{0x1f, 0xcd, 50}, {0x4e, '*', 50}}, true);
  EXPECT_EQ(Draw(line, 6), std::string(50, '\xcd') + std::string(29, '*') + "\xaf");
  EXPECT_EQ(Attr(1), 0x1f);
  EXPECT_EQ(Attr(79), 0x4e);
  // The marker in the line's own attribute, as the left one.
  EXPECT_EQ(Attr(80), Normal);
  struct Case {
    const char* what;
    std::vector<CellRun> runs;
    int offset;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"80 cells fit",
       {{0x1f, 'a', 40}, {0x1f, 'b', 40}},
       0,
       std::string(40, 'a') + std::string(40, 'b')},
      {"an empty run past column 80 hides nothing",
       {{0x1f, 'a', 80}, {0x1f, 'b', 0}},
       0,
       std::string(80, 'a')},
      {"a run after column 80",
       {{0x1f, 'a', 80}, {0x1f, 'b', 1}},
       0,
       std::string(79, 'a') + "\xaf"},
      {"a run that reaches in from the left and on past column 80",
       {{0x1f, 'a', 100}},
       3,
       "\xae" + std::string(78, 'a') + "\xaf"},
      {"a shifted line that ends at column 80",
       {{0x1f, 'a', 83}},
       3,
       "\xae" + std::string(79, 'a')},
  };
  for (const Case& c : cases) {
    // No Padded here: each expected row is already 80 columns wide.
    EXPECT_EQ(Draw(EncodeCellLine(c.runs, true), 0, c.offset), c.shown) << c.what;
  }
  // Encoded without attributes, so the 0 in the run is not used and the cells come out in Normal.
  std::string plain = EncodeCellLine({{0, '-', 3}}, false);
  EXPECT_EQ(Draw(plain, 6), Padded("---"));
  EXPECT_EQ(Attr(1), Normal);
}

TEST_F(PageTest, ShiftedCellLineShowsThePartOfTheRunReachingIn) {
  // Of the five a's three are shifted out and the marker covers the fourth, so one is left in
  // column 2, before the b's.
  std::string line = EncodeCellLine({{0x1f, 'a', 5}, {0x2e, 'b', 5}}, true);
  EXPECT_EQ(Draw(line, 0, 3), Padded("\xae"
                                     "abbbbb"));
  EXPECT_EQ(Attr(2), 0x1f);
  EXPECT_EQ(Attr(3), 0x2e);
}

TEST_F(PageTest, InconsistentLinesStayInsideTheirStore) {
  // A cell run cut by the line end, and an escape cut by it.
  EXPECT_EQ(Draw("\x1b\x1f"
                 "A"),
            std::string(80, ' '));
  // The length is given because the bytes end in a zero, which would otherwise end the string
  // early. The whole run gives two A's; the piece after it gives no cell.
  EXPECT_EQ(Draw(std::string("\x1b\x1f"
                             "A\x02\x1f\0",
                             6)),
            Padded("AA"));
}

TEST(ShowPage, DrawsTheTextRowsOnly) {
  BookLayout b;
  for (int i = 1; i <= 30; ++i) b.lines.push_back("line " + std::to_string(i));
  ReaderRun run(b);
  run.Start();
  EXPECT_EQ(run.RowText(2), Padded("line 1"));
  EXPECT_EQ(run.RowText(24), Padded("line 23"));
  EXPECT_EQ(LastVisibleLine(), 23);
  TopLine = 20;
  EXPECT_EQ(LastVisibleLine(), 30);
  ShowPage();
  EXPECT_EQ(run.RowText(12), Padded("line 30"));
  EXPECT_EQ(run.RowText(13), std::string(80, ' '));
}

// The mark runs between the anchor and the last visible line, whichever comes first. From top 60
// that line is 82, giving 50 to 82; from top 1 it is 23, giving 23 to 50. With MarkFollows off, a
// moved page changes nothing.
TEST(ExtendMark, FollowsTheViewInEitherDirection) {
  BookLayout b;
  b.lines.assign(100, "x");
  ReaderRun run(b);
  run.Start();
  MarkOn = MarkFollows = true;
  MarkAnchor = 50;
  TopLine = 60;
  ExtendMark();
  EXPECT_EQ(MarkFirst, 50);
  EXPECT_EQ(MarkLast, 82);
  TopLine = 1;
  ExtendMark();
  EXPECT_EQ(MarkFirst, 23);
  EXPECT_EQ(MarkLast, 50);
  MarkFollows = false;
  TopLine = 60;
  ExtendMark();
  EXPECT_EQ(MarkFirst, 23);
  MarkOn = false;
}

}  // namespace
}  // namespace tome
