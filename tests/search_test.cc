/*
 * Plays scripted keys into a running reader and checks what its search commands leave behind: the
 * line found, the top line, the highlight and the bottom row. The SearchBook tests build a small
 * book, give it to a SearchRun, queue the keys that Find makes and run until the keys are used up,
 * which Run reports as -1. The outcome is then read from globals such as ResumeLine and TopLine
 * and from the screen cells, so it has to be read before another run begins. SearchUpperStr,
 * ShowSearchFailure and BracketPrefixLength are called directly instead.
 */
#include <gtest/gtest.h>

#include <set>

#include "book/page.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "input/line_editor.h"
#include "output/output_span.h"
#include "platform/video_bios.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "search/search_case.h"
#include "search/text_search.h"
#include "search_run.h"
#include "support/sample_book.h"

namespace tome {
namespace {

TEST(SearchBook, Matching) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string text;
    int found;  // 0: the search fails
    std::vector<std::string> dictionary = {};
  };
  // The tab cases fix the width at eight blanks wherever the tab stands: "tab" ends at column 3,
  // and a tab stop at column 9 would give only five.
  const std::vector<Case> cases = {
      {"lower case finds upper and mixed case",
       {"nothing", "The QUICK brown Fox"},
       "quick brown fox",
       2},
      {"upper case finds lower case", {"nothing", "the quick brown fox"}, "QUICK", 2},
      {"colour codes inside a word are passed over",
       {"x", "sp\x10li\x06t\x11 word"},
       "split word",
       2},
      {"a dictionary code is unpacked first",
       {"x", PackText("the quick fox", {"uick f"})},
       "quick fox",
       2,
       {"uick f"}},
      {"a tab is eight blanks", {"tab\there"}, "tab        here", 1},
      {"a tab is not one blank", {"tab\there"}, "tab here", 0},
      {"the hidden -C- prefix is searched", {"x", "-C-hidden start"}, "-c-hid", 2},
      {"a program line's command part is searched", {"[Xprog.exe]Run it"}, "prog.exe]run", 1},
      {"the characters of a cell line",
       {"x", EncodeCellLine({{0x1E, 'x', 3}, {0x07, 'y', 2}}, true)},
       "xxxyy",
       2},
      {"an empty text never matches", {"abc"}, "", 0},
      {"the first line with the text", {"a key", "key key"}, "key", 1},
  };
  for (const Case& c : cases) {
    BookLayout b;
    b.lines = c.lines;
    // A case is packed exactly when it names a dictionary, so the other cases also show that plain
    // lines are searched without unpacking.
    b.packed = !c.dictionary.empty();
    b.dictionary = c.dictionary;
    SearchRun s(b);
    s.Keys(Find(c.text));
    EXPECT_EQ(s.Run(), -1);
    EXPECT_EQ(FoundLine(), c.found) << c.what;
    // Only a failed search pauses, for its message. A match must cost no waiting time, so this
    // also catches a failure message shown beside a correct FoundLine.
    EXPECT_EQ(s.watch.pausedMs, c.found ? 0 : 1500) << c.what;
  }
}

// Typed as the keys the terminal's UTF-8 gives: é is 0x82, É 0x90, ─ 0xC4.
TEST(SearchBook, AccentedLettersMatchEitherCaseWhereTheCodePageHasBoth) {
  struct Case {
    std::string text;
    int found;
  };
  const BookLayout book = NumberedBook(8, {{2, "CAF\x90 and \xCD\xCD"},
                                           {4, "caf\x82 and \xC4\xC4"},
                                           {6,
                                            "ma\xA5"
                                            "ana \x8E\x85"}});
  for (Case c : {Case{"caf\x82 and \xCD", 2}, Case{"CAF\x90 and \xC4", 4},
                 Case{"ma\xA4"
                      "ana",
                      6},
                 Case{"\x84\x85", 6}, Case{"\xC4", 4}, Case{"\xCD", 2}, Case{"caf\x84", 0}}) {
    SearchRun s(book);
    s.Keys(Find(c.text));
    EXPECT_EQ(s.Run(), -1);
    EXPECT_EQ(FoundLine(), c.found) << c.text;
  }
}

TEST(SearchUpper, LettersOfBothCasesInTheCodePage) {
  // ç ü é ä å æ ö ñ and their capitals; then letters with no capital in the
  // code page (â à á è ô ÿ), capitals, line drawing and Greek, which stay.
  const std::string lower = "az\x87\x81\x82\x84\x86\x91\x94\xA4";
  const std::string upper = "AZ\x80\x9A\x90\x8E\x8F\x92\x99\xA5";
  // The characters @ [ ` { stand directly outside A to Z and a to z, so a range test that is off
  // by one at either end changes one of them.
  const std::string kept = "AZ@[`{\x83\x85\xA0\x8A\x93\x98\x80\x9A\x90\xC4\xCD\xE0\xE5";
  EXPECT_EQ(SearchUpperStr(lower).View(), upper);
  // Text that is already folded must come through unchanged.
  EXPECT_EQ(SearchUpperStr(upper).View(), upper);
  EXPECT_EQ(SearchUpperStr(kept).View(), kept);
}

TEST(SearchBook, FindsTheOtherCaseOnRepeatAndHighlightsIt) {
  const BookLayout book = NumberedBook(30, {{3, "un caf\x82 noir"}, {20, "LE CAF\x90 CR\x90ME"}});
  SearchRun s(book);
  s.Keys(Find("caf\x82"));
  s.Then([&] { EXPECT_EQ(FoundLine(), 3); });
  s.Keys({Key('r')});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(FoundLine(), 20);
  // Text starts on screen row 2, so a line's row is its distance from TopLine plus 2.
  int row = 20 - TopLine + 2;
  for (int col = 1; col <= 16; ++col) {
    // In "LE CAF\x90 CR\x90ME" the word takes positions 4 to 7, and the book has no margin to add.
    // The similar letters in the last word must stay in the normal colour.
    bool found = col >= 4 && col <= 7;
    EXPECT_EQ(s.run.AttrAt(col, row), found ? FoundAttr : NormalAttr) << col;
  }
}

TEST(SearchBook, ATextOfEightyCharactersIsFoundAndHighlighted) {
  std::string text;
  for (int i = 0; i < 80; ++i) text.push_back(static_cast<char>('a' + i % 26));
  const BookLayout book = NumberedBook(10, {{7, text}, {9, "z" + text}});
  SearchRun s(book);
  s.Keys(Find(text + "?"));  // the field takes no 81st character
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(FindString.View(), text);
  EXPECT_EQ(FoundLine(), 7);
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(s.run.AttrAt(col, 8), FoundAttr) << col;
}

TEST(SearchBook, PutsTheMatchOnRow12AndHighlightsIt) {
  struct Case {
    int line;  // where "marker" stands
    int top;
    int rows = 25;
  };
  for (Case c :
       {Case{5, 1}, Case{11, 1}, Case{12, 2}, Case{500, 490}, Case{600, 590}, Case{50, 47, 10}}) {
    BookLayout b = NumberedBook(600, {{c.line, "find the marker here"}});
    b.leftMargin = 5;
    SearchRun s(b, c.rows);
    s.Keys(Find("MARKER"));
    EXPECT_EQ(s.Run(), -1);
    EXPECT_EQ(TopLine, c.top) << c.line;
    int row = c.line - c.top + 2;
    EXPECT_EQ(s.run.RowText(row).substr(0, 25), "     find the marker here");
    for (int col = 1; col <= 80; ++col) {
      bool found = col >= 15 && col <= 20;  // margin 5 + position 10 .. 15
      EXPECT_EQ(s.run.AttrAt(col, row), found ? FoundAttr : NormalAttr) << c.line << ", " << col;
    }
    // The search prompts used this row, so the status text has to be drawn again after a match.
    EXPECT_EQ(s.run.RowText(ScreenRows).substr(0, 4), " L: ") << "the status rows are back";
  }
}

// A match is found in the stored line but painted on the page, where hidden prefixes, undrawn ~
// characters, the margin and sideways shifting move or remove cells. The columns count from 1 and
// include the margin of 2: "c d" starts at position 3 of "abc def" and so covers columns 5 to 7.
TEST(SearchBook, HighlightFallsOnlyOnCellsThePageShowsTheMatchIn) {
  struct Case {
    const char* what;
    std::string line;
    std::string text;
    int shiftRight;  // Right keys before the search
    std::set<int> columns;
  };
  // The match stands at positions 76 to 79, which the margin moves to columns 78 to 81. Column 80
  // holds the right marker and 81 is off the screen, so 78 and 79 remain.
  const std::string longLine = std::string(75, 'a') + "WXYZ" + std::string(6, 'b');
  const std::vector<Case> cases = {
      {"plain", "abc def", "c d", 0, {5, 6, 7}},
      {"inside the -C- prefix only the visible part", "-C-abc def", "c-ab", 0, {3, 4}},
      {"inside a program line's prefix", "[Xrun.exe]Run it", "exe]ru", 0, {3, 4}},
      {"after a ~ the page does not draw", "a~bc", "bc", 0, {4, 5}},
      {"a matched ~ is not drawn", "x~yz", "~y", 0, {4}},
      {"a cell line has no margin",
       EncodeCellLine({{0x07, 'x', 3}, {0x07, 'y', 2}}, false),
       "xy",
       0,
       {3, 4}},
      {"not on the right marker nor past it", longLine, "wxyz", 0, {78, 79}},
      {"not on the left marker", "abcdefgh", "bcd", 3, {2, 3}},
  };
  for (const Case& c : cases) {
    BookLayout b;
    b.leftMargin = 2;
    b.lines = {c.line};
    SearchRun s(b);
    // Three Right keys move "bcd" from columns 4 to 6 down to 1 to 3. Column 1 holds the left
    // marker, which must not be coloured.
    for (int i = 0; i < c.shiftRight; ++i) s.Keys({Ext(scan::Right)});
    s.Keys(Find(c.text));
    EXPECT_EQ(s.Run(), -1);
    ASSERT_EQ(FoundLine(), 1) << c.what;
    std::string shown = s.run.RowText(2);
    for (int col = 1; col <= 80; ++col) {
      bool found = c.columns.count(col) > 0;
      EXPECT_EQ(s.run.AttrAt(col, 2) == FoundAttr, found) << c.what << ", column " << col;
    }
    // Drawing the page afresh and comparing its text proves that the highlight changed attributes
    // alone.
    ShowPage();
    EXPECT_EQ(s.run.RowText(2), shown) << c.what << ": the characters stay";
  }
}

// Sections at lines 10, 20 and 30; "key" in lines 5, 15 and 25.
BookLayout SectionedKeys() {
  // One key lies before the first section and one in each of the first two, so the line found
  // tells which range was searched.
  BookLayout b = NumberedBook(40, {{5, "key 5"}, {15, "key 15"}, {25, "key 25"}, {35, "end"}});
  b.sectionStarts = {10, 20, 30};
  return b;
}

TEST(SearchBook, LocalSearchKeepsToTheSectionOfTheTopLine) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;
    int found;
  };
  const KeyEvent pgDn = Ext(scan::PgDn);
  const std::vector<Case> cases = {
      {"before the first section's start: section 1", Find("key", 'l'), 15},
      {"in the section of the top line", std::vector{pgDn} + Find("key", 'L'), 25},
      {"not past the section's end", std::vector{pgDn} + Find("end", 'l'), 0},
      {"global finds it", std::vector{pgDn} + Find("end", 'g'), 35},
      {"Enter keeps the last answer", Find("x", 'l') + Find("key"), 15},
  };
  for (const Case& c : cases) {
    SearchRun s(SectionedKeys());
    s.Keys(c.keys);
    EXPECT_EQ(s.Run(), -1);
    EXPECT_EQ(FoundLine(), c.found) << c.what;
  }
}

TEST(SearchBook, GlobalOrLocalQuestion) {
  SearchRun s(NumberedBook(30));
  s.Keys(Find("line 7") + std::vector{Key('f'), Key(13)});
  s.Then([&] {
    EXPECT_EQ(s.run.RowText(25).substr(0, 31), " <G>lobal or <L>ocal search? G ");
    EXPECT_EQ(s.run.AttrAt(1, 25), PromptAttr);
    // The cursor stands on the offered answer, the 30th character of the row; cursorCol counts
    // from 0.
    EXPECT_EQ(VideoBios.cursorCol + 1, 30);
    EXPECT_FALSE(VideoBios.cursorHidden);
  });
  // Down and x are no answers, so the question stays until L. The next F then has to offer L
  // instead of G.
  s.Keys({Ext(scan::Down), Key('x'), Key('L'), Key('f'), Key(13)});
  s.Then([&] { EXPECT_EQ(s.run.RowText(25).substr(0, 31), " <G>lobal or <L>ocal search? L "); });
  s.Keys({Key(27)});
  EXPECT_EQ(s.Run(), -1);
  // Esc gives up the search but keeps the answer chosen before.
  EXPECT_FALSE(GlobalSearch);
  EXPECT_TRUE(VideoBios.cursorHidden);
  EXPECT_EQ(s.run.RowText(25).substr(0, 4), " L: ");
}

TEST(SearchBook, TextPromptOffersTheLastText) {
  SearchRun s(NumberedBook(30));
  s.Keys(Find("line 7") + std::vector{Key('f')});
  s.Then([&] { EXPECT_EQ(s.run.RowText(25).substr(0, 21), " Text to find: line 7"); });
  s.Keys({Key(27)});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(FindString.View(), "line 7");
}

TEST(SearchBook, FailureShowsItsMessageForOneAndAHalfSeconds) {
  SearchRun s(NumberedBook(100));
  int top = 0;
  s.Keys({Ext(scan::PgDn)});
  s.Then([&] { top = TopLine; });
  s.Keys(Find("nowhere"));
  EXPECT_EQ(s.Run(), -1);
  std::string message = "- Global search unsuccessful -";
  // Taken during the pause, since the status row has replaced the message by the end of the run.
  // The 30 characters are centred with 25 blanks on each side.
  EXPECT_EQ(s.watch.pausedRow, std::string(25, ' ') + message + std::string(25, ' '));
  for (int col = 1; col <= 80; ++col) {
    bool inMessage = col >= 26 && col < 26 + static_cast<int>(message.size());
    EXPECT_EQ(s.watch.pausedAttrs[col - 1], inMessage ? 0x0E : NormalAttr) << col;
  }
  EXPECT_EQ(s.watch.pausedMs, 1500);
  EXPECT_GT(top, 1);
  EXPECT_EQ(TopLine, top) << "the page stays";
  EXPECT_EQ(ResumeLine, 1);
  EXPECT_EQ(s.run.RowText(25).substr(0, 4), " L: ");
}

TEST(ShowSearchFailure, FourMessages) {
  struct Case {
    bool repeat, global;
    std::string message;
  };
  const std::vector<Case> cases = {
      {false, true, "- Global search unsuccessful -"},
      {false, false, "- Local search unsuccessful -"},
      {true, true, "- Repeat (global) search unsuccessful -"},
      {true, false, "- Repeat (local) search unsuccessful -"},
  };
  for (const Case& c : cases) {
    SearchRun s(NumberedBook(3));
    s.run.Start();
    // Set by hand, as no question is asked here; the message takes its wording from this flag and
    // from the argument.
    GlobalSearch = c.global;
    ClearBottomRow();
    ShowSearchFailure(c.repeat);
    // An odd number of spare columns leaves the extra blank on the right: the 29 characters of the
    // local message start at column 26, with 25 blanks before and 26 after.
    int start = 1 + (80 - static_cast<int>(c.message.size())) / 2;
    std::string row = s.run.RowText(25);
    EXPECT_EQ(row.substr(static_cast<std::size_t>(start - 1), c.message.size()), c.message);
    EXPECT_EQ(row.find_first_not_of(' '), static_cast<std::size_t>(start - 1));
    EXPECT_EQ(s.run.AttrAt(start, 25), 0x0E);
    EXPECT_EQ(s.run.AttrAt(start - 1, 25), NormalAttr);
  }
}

TEST(BracketPrefixLength, UpToTheFirstBracketFromColumnFour) {
  struct Case {
    std::string s;
    int length;
  };
  // Without a closing bracket the result is the length plus one, so "[Xabc" gives 6. In "[X]ab"
  // the bracket at column 3 comes before the scan begins and does not count, which also gives 6.
  for (Case c : {Case{"plain", 0}, Case{"[Yes]", 0}, Case{"[Xab]cd", 5}, Case{"[Xa]", 4},
                 Case{"[Xab] x] y", 5}, Case{"[Xabc", 6}, Case{"[X]ab", 6}}) {
    EXPECT_EQ(BracketPrefixLength(c.s), c.length) << c.s;
  }
}

}  // namespace
}  // namespace tome
