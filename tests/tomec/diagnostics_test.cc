// What tomec prints of a compile: each thing once, errors never hidden.
#include "tomec/diagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tomec/compiled_book.h"
#include "tomec/compiler.h"
#include "tomec/markup.h"

namespace tome {
namespace {

// Compiles without a source name; "book.txt" is merely the prefix the report puts before each
// message.
std::vector<std::string> Report(const std::string& source) {
  return ReportLines("book.txt", CompileSource(source).diagnostics);
}

// Counts the report lines that contain the text, not its occurrences within a line.
std::size_t Saying(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
    return l.find(text) != std::string::npos;
  }));
}

// Each source repeats one mistake 40 times, and the single report line must stand for all of them.
// Lines of 300 characters break both the 255 and the 273 limit, yet get one message, the one about
// column 273.
TEST(Report, AWarningForManyPlacesIsSaidOnceWithItsCountAndFirstLines) {
  struct Case {
    std::string source, says;
  } cases[] = {
      {Repeat(std::string(260, 'x') + "\n", 40), "40 lines are longer than 255 characters"},
      {Repeat(std::string(300, 'x') + "\n", 40), "40 lines reach past column 273"},
      {Repeat(".Title x\n", 40), "40 lines look like directives"},
      {Repeat("a {red} b\n", 40), "40 colour tags"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = Report(c.source);
    // The text after << is evaluated when the check fails. A list that is neither empty nor of
    // size 1 has a second line, so lines[1] exists there.
    ASSERT_EQ(lines.size(), 1u) << c.says << ": " << (lines.empty() ? "" : lines[1]);
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("(lines 1, 2, 3, 4, 5, ...)"), std::string::npos) << lines[0];
  }
  std::string sections;
  // 40 entries pass the 33 from which the menu cuts them, and 30 letters exceed the 22 it shows.
  // Each section takes two source lines, hence the odd line numbers in the message.
  for (int i = 1; i <= 40; ++i) sections += ".section " + std::string(30, 'e') + "\nx\n";
  std::vector<std::string> lines = Report(sections);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "book.txt:1: warning: with 33 or more entries the menu shows only the first 22 "
            "characters of each, and 40 entries are longer (lines 1, 3, 5, 7, 9, ...)");
}

TEST(Report, ErrorsComeFirstAndTheUnencodableOnesNameTheWayThrough) {
  // 60 warnings, then 30 characters code page 437 lacks and one other error.
  std::string source = Repeat(std::string(260, 'w') + "\n", 60) + "\n" + Repeat("€\n", 30) +
                       ".margin 99999999999999\n";
  std::vector<std::string> lines = Report(source);
  ASSERT_GE(lines.size(), 23u);
  EXPECT_EQ(lines[0], "book.txt:62:1: error: '€' (U+20AC) is not in code page 437");
  EXPECT_EQ(Saying(lines, "is not in code page 437"), 20u);
  EXPECT_EQ(lines[19], "book.txt:81:1: error: '€' (U+20AC) is not in code page 437");
  EXPECT_NE(lines[20].find("book.txt:92:9: error: expected a number from 0 to 79"),
            std::string::npos);
  EXPECT_EQ(lines[21], "book.txt: ... and 10 more errors");
  EXPECT_EQ(lines[22],
            "book.txt: 30 characters that code page 437 lacks; --substitute replaces each by "
            "its nearest equivalent");
  EXPECT_EQ(Saying(lines, "60 lines are longer"), 1u);
}

TEST(Report, AMillionMistakesCostAHandful) {
  // The counters stay exact while the number of kept diagnostics is bounded. Control characters
  // are errors but not in the Unencodable group, so that count stops at the million.
  CompileOutcome out = CompileSource(Repeat("€", 1000000) + "\n" + Repeat("\x01\n", 100000));
  EXPECT_EQ(out.diagnostics.Count(Group::Unencodable), 1000000u);
  EXPECT_EQ(out.diagnostics.Errors(), 1100000u);
  EXPECT_LE(out.diagnostics.size(), Diagnostics::KeptPerGroup + Diagnostics::KeptAlone);
  std::vector<std::string> lines = ReportLines("book.txt", out.diagnostics);
  EXPECT_LE(lines.size(), 72u);
  // 1100000 errors less 1099950 leaves 50 printed one by one.
  EXPECT_EQ(Saying(lines, "... and 1099950 more errors"), 1u);
}

TEST(Report, AnEmptySourceAndLineEndsOfCarriageReturnsAreTold) {
  EXPECT_EQ(Report(".title Nothing else\n"),
            std::vector<std::string>{
                "book.txt: warning: the source has no book lines, so the book is empty"});
  // A lone carriage return does not end a line, so this is one source line with its first fault at
  // column 4, after "one".
  std::vector<std::string> lines = Report("one\rtwo\rthree\r");
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("book.txt:1:4: error: control character U+000D (a carriage return)"),
            std::string::npos);
  EXPECT_NE(lines[0].find("convert them to line feeds"), std::string::npos);
}

// Source text reaches the author's terminal: nothing in it may drive the terminal.
TEST(Report, SourceTextInMessagesIsEscapedAndCut) {
  // Control characters are shown as a visible \x and two digits. The two bytes \xc2\x9b are one
  // character, U+009B, and so give a single \x9b, while é and ─ pass unchanged.
  struct Case {
    std::string message, shown;
  } cases[] = {
      {"title \x1b]0;owned\x07\x1b[2J", "title \\x1b]0;owned\\x07\\x1b[2J"},
      {"del \x7f and csi \xc2\x9b"
       "2J",
       "del \\x7f and csi \\x9b2J"},
      {"letters stay: \xc3\xa9 \xe2\x94\x80", "letters stay: \xc3\xa9 \xe2\x94\x80"},
  };
  for (const Case& c : cases) {
    // Column 0 means none is known, and the prefix then has the line number alone.
    Diagnostic d{3, 0, true, c.message};
    EXPECT_EQ(FormatDiagnostic("b.md", d), "b.md:3: warning: " + c.shown);
  }
  std::string huge = FormatDiagnostic("b.md", {1, 0, true, std::string(1 << 20, 'x')});
  EXPECT_LT(huge.size(), 1100u);
  EXPECT_EQ(huge.substr(huge.size() - 3), "...");

  EXPECT_EQ(QuotedSource(U"a\x1b[2Jb"), "'a\\x1b[2Jb'");
  // Exactly 80 characters are quoted whole; the dots appear when something was cut.
  EXPECT_EQ(QuotedSource(std::u32string(80, U'e')), "'" + std::string(80, 'e') + "'");
  EXPECT_EQ(QuotedSource(std::u32string(8 << 20, U'e')), "'" + std::string(80, 'e') + "...'");
  // What the compiler quotes goes through the same door.
  std::vector<std::string> lines = Report(".colour text " + std::string(5000, 'q') + "\nx\n");
  ASSERT_FALSE(lines.empty());
  EXPECT_LT(lines[0].size(), 300u) << lines[0];
}

}  // namespace
}  // namespace tome
