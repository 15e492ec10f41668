// G: "Go to line or %:".
#include "search/go_to_line.h"

#include <gtest/gtest.h>

#include "book/line_access.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "search_run.h"

namespace tome {
namespace {

TEST(GoToLine, ALineOrAPercentage) {
  struct Case {
    std::string answer;
    int top;  // 0: a message, and the page stays
  };
  // 200 lines, 23 on a page: the last page starts at line 178.
  for (Case c : {Case{"120", 120}, Case{"1", 1}, Case{" 7 ", 7}, Case{"190", 178}, Case{"50%", 100},
                 Case{"12.5 %", 25}, Case{"0%", 1}, Case{"100%", 178}, Case{"0", 0}, Case{"201", 0},
                 Case{"101%", 0}, Case{"abc", 0}, Case{"", 0}, Case{"1.5", 0}, Case{"%", 0},
                 Case{"-3", 0}}) {
    SearchRun s(NumberedBook(200));
    s.Keys(std::vector{Ext(scan::PgDn), Key('g')} + Typed(c.answer) + std::vector{Key(13)});
    s.Then([&] {
      std::string bottom = s.run.RowText(ScreenRows);
      if (c.top) {
        EXPECT_EQ(TopLine, c.top) << c.answer;
        std::string top = "line " + std::to_string(c.top) + " ";
        EXPECT_EQ(s.run.RowText(2).substr(0, top.size()), top) << c.answer;
        EXPECT_EQ(bottom.substr(0, 4), " L: ") << c.answer;
      } else {
        EXPECT_EQ(TopLine, 23) << c.answer;
        EXPECT_NE(bottom.find("in this book: lines 1 to 200, or 0% to 100%.  Press any key"),
                  std::string::npos)
            << c.answer << ": " << bottom;
      }
    });
    EXPECT_EQ(s.Run(), -1) << c.answer;
  }
}

TEST(GoToLine, EscLeavesThePage) {
  SearchRun s(NumberedBook(200));
  s.Keys({Key('g'), Key('5'), Key(27)});
  s.Then([&] {
    EXPECT_EQ(TopLine, 1);
    EXPECT_EQ(s.run.RowText(ScreenRows).substr(0, 4), " L: ");
  });
  EXPECT_EQ(s.Run(), -1);
}

}  // namespace
}  // namespace tome
