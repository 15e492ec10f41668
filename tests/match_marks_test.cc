// Every match on the page marked, the found one apart, and "match N of M".
#include "search/match_marks.h"

#include <gtest/gtest.h>

#include "book/line_access.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "platform/keyboard.h"
#include "screen/attributes.h"
#include "search_run.h"

namespace tome {
namespace {

// What a row's first columns show: ' ' unmarked, 'F' the found match, 'M' another.
std::string Marks(const ReaderRun& run, int row, int columns = 24) {
  std::string marks;
  for (int col = 1; col <= columns; ++col) {
    uint8_t a = run.AttrAt(col, row);
    // FoundAttr is looked for before MatchAttr, and an attribute that is none of the three gives
    // '?'. No expected string holds a '?', so a stray colour fails the comparison instead of
    // passing as unmarked.
    marks.push_back(a == FoundAttr ? 'F' : a == MatchAttr ? 'M' : a == NormalAttr ? ' ' : '?');
  }
  return marks;
}

std::string CountShown(const ReaderRun& run) {
  std::string row = run.RowText(ScreenRows);
  std::size_t at = row.find("match");
  // The count has only single blanks inside it, so the first double blank ends it. Without one,
  // the length reaches past the row and substr stops at the row's end.
  return at == std::string::npos ? "" : row.substr(at, row.find("  ", at) - at);
}

// "key" twice in line 3, once in lines 5 and 40; sections 1..19 and 20..60.
BookLayout KeyBook() {
  BookLayout b = NumberedBook(60, {{3, "a key and a KEY"}, {5, "key"}, {40, "the key"}});
  b.sectionStarts = {1, 20};
  return b;
}

TEST(MatchMarks, EveryMatchOnThePageAndTheCount) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;
    int top;
    std::vector<std::pair<int, std::string>> rows;  // row, its marks
    std::string count;
  };
  const std::vector<Case> cases = {
      {"F marks the found match and the others",
       Find("key"),
       1,
       {{4, "  FFF       MMM         "}, {6, "MMM                     "}},
       "match 1 of 4"},
      {"R finds the next line's, and counts it",
       Find("key") + std::vector{Key('r')},
       1,
       {{4, "  MMM       MMM         "}, {6, "FFF                     "}},
       "match 3 of 4"},
      {"a local search counts its section",
       std::vector{Key('+')} + Find("key", 'l'),
       30,
       {{12, "    FFF                 "}},
       "match 1 of 1"},
      {"the marks follow the page",
       Find("key") + std::vector{Ext(scan::PgDn)},
       23,
       {{19, "    MMM                 "}, {4, "                        "}},
       ""},
      {"and come with a line scrolled in",
       Find("key") + Typed("g17") + std::vector{Key(13), Ext(scan::Down)},
       18,
       {{24, "    MMM                 "}},
       ""},
      {"a pattern's matches",
       Typed("/k[aeiou]y|the") + std::vector{Key(13)},
       1,
       {{4, "  FFF       MMM         "}, {6, "MMM                     "}},
       "match 1 of 5"},
      {"a new text left at the global/local question leaves them",
       Find("key") + Find("line", 27) + std::vector{Ext(scan::PgDn)},
       23,
       {{19, "    MMM                 "}, {4, "                        "}},
       ""},
      {"a new search that finds nothing takes them away",
       Find("key") + Find("nowhere"),
       1,
       {{4, "                        "}, {6, "                        "}},
       ""},
      {"a repeat that finds nothing leaves them",
       Find("key") + std::vector{Ext(scan::PgDn), Key('r'), Key('r'), Key('r')},
       30,
       {{12, "    FFF                 "}},
       ""},
  };
  for (const Case& c : cases) {
    SearchRun s(KeyBook());
    s.Keys(c.keys);
    // Queued behind the keys, so it sees the screen as they left it, while the reader still runs.
    // It holds references to s and c, so Run must come before this turn of the loop ends.
    s.Then([&] {
      EXPECT_EQ(TopLine, c.top) << c.what;
      for (const auto& [row, marks] : c.rows) EXPECT_EQ(Marks(s.run, row), marks) << c.what;
      EXPECT_EQ(CountShown(s.run), c.count) << c.what;
    });
    EXPECT_EQ(s.Run(), -1);
  }
}

// The two checks stand on either side of one key that has nothing to do with searching. It is
// enough to take the count away and bring the prompts back.
TEST(MatchMarks, TheCountGoesWithTheNextKey) {
  SearchRun s(KeyBook());
  s.Keys(Find("key"));
  s.Then([&] { EXPECT_EQ(CountShown(s.run), "match 1 of 4"); });
  s.Keys({Ext(scan::Right)});
  s.Then([&] {
    EXPECT_EQ(CountShown(s.run), "");
    EXPECT_NE(s.run.RowText(ScreenRows).find("<F>ind, <R>epeat"), std::string::npos);
  });
  EXPECT_EQ(s.Run(), -1);
}

TEST(MatchMarks, AKeyPressedWhileCountingStopsTheCountAndStaysToBeRead) {
  BookLayout b;
  b.lines.assign(16000, ".");
  b.lines[9] = b.lines[15000] = "key";
  SearchRun s(b);
  s.Keys(Find("key"));
  s.Then([&] {
    EXPECT_EQ(CountShown(s.run), "match 1 of 2");
    // The count just shown is dropped first, so that CountMatches has to go through the lines
    // again and meets the queued key.
    ForgetMatchCount();
    QueueKey(Key('x'));
    EXPECT_FALSE(CountMatches(1, LineCount));
    EXPECT_EQ(CountShown(s.run), "");
    // ASSERT leaves the lambda here, because front() on an empty buffer is undefined. One key left
    // means the count noticed it without taking it.
    ASSERT_EQ(KeyBuffer.size(), 1u);
    EXPECT_EQ(KeyBuffer.front().ch, 'x');
  });
  EXPECT_EQ(s.Run(), -1);
}

// On the colour display the two attributes differ in the top bit alone: 0x07 becomes 0x87, and
// 0x9F becomes 0x1F. The monochrome adapter gets 0x01, which it shows underlined.
TEST(MatchMarks, MatchAttrIsAQuieterColourOfEachScheme) {
  struct Case {
    AdapterAnswers adapter;
    int scheme;
    uint8_t normal;
    uint8_t match;
  };
  for (Case c : {Case{VgaColourAnswers(), 0, 0x07, 0x87}, Case{VgaColourAnswers(), 10, 0x1F, 0x9F},
                 Case{VgaColourAnswers(), 15, 0x9F, 0x1F}, Case{VgaColourAnswers(), 18, 0xF0, 0x70},
                 Case{MdaAnswers(), 0, 0x07, 0x01}}) {
    BookLayout b = NumberedBook(5);
    ReaderRun run(b, c.adapter);
    // The scheme number is an argument of the run, so it has to be given before Start.
    run.Args({std::to_string(c.scheme)});
    run.Start();
    EXPECT_EQ(NormalAttr, c.normal) << c.scheme;
    EXPECT_EQ(MatchAttr, c.match) << c.scheme;
    EXPECT_NE(MatchAttr, FoundAttr);
  }
}

}  // namespace
}  // namespace tome
