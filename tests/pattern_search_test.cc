// Searching by pattern: "/" and "?", N and U, what a pattern matches, a bad pattern.
#include "search/pattern_search.h"

#include <gtest/gtest.h>

#include "book/line_access.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "search/pattern.h"
#include "search/upper_line.h"
#include "search_run.h"
#include "support/sample_book.h"

namespace tome {
namespace {

// The closing 13 is Enter, which ends the prompt. Pass '?' as the key to search backwards.
std::vector<KeyEvent> Slash(std::string_view pattern, char key = '/') {
  return std::vector{Key(key)} + Typed(pattern) + std::vector{Key(13)};
}

// "alpha" in three cases at lines 5, 15 and 30; 60 lines.
BookLayout AlphaBook() {
  return NumberedBook(60, {{5, "alpha one"}, {15, "Alpha two"}, {30, "ALPHA three"}, {45, "beta"}});
}

TEST(PatternSearch, ForwardBackAndBothRepeats) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;
    int found;  // PatternMatchLine
    int top;
  };
  const std::vector<Case> cases = {
      {"/ from the page's first line", Slash("alph"), 5, 1},
      {"N goes on forward", Slash("alph") + std::vector{Key('n')}, 15, 5},
      {"and again", Slash("alph") + std::vector{Key('N'), Key('n')}, 30, 20},
      {"past the last match it stays", Slash("alph") + std::vector{Key('n'), Key('n'), Key('n')},
       30, 20},
      {"U turns back", Slash("alph") + std::vector{Key('n'), Key('u')}, 5, 1},
      {"? from the page's last line", Slash("alph", '?'), 15, 5},
      {"N goes on back", Slash("alph", '?') + std::vector{Key('n')}, 5, 1},
      {"U turns forward", Slash("alph", '?') + std::vector{Key('n'), Key('u')}, 15, 5},
      {"? from the last page", std::vector{Ext(scan::End)} + Slash("alph", '?'), 30, 20},
      {"a repeat starts from the page once it has moved",
       Slash("alph") + std::vector{Ext(scan::End), Key('u')}, 30, 20},
      {"a capital makes case count", Slash("Alpha"), 15, 5},
      {"all capitals", Slash("ALPHA"), 30, 20},
      {"an escape's capital does not", Slash("\\Sbeta|alpha o"), 5, 1},
      {"^ and $ at the line's ends", Slash("^beta$"), 45, 35},
      {"alternatives", Slash("t(wo|hree)"), 15, 5},
      {"Esc at the prompt", std::vector{Key('/'), Key('a'), Key(27)}, 0, 1},
      {"N before any pattern", std::vector{Key('n')}, 0, 1},
  };
  for (const Case& c : cases) {
    SearchRun s(AlphaBook());
    s.Keys(c.keys);
    // Runs after the case's keys have been read, while the reader is still up.
    s.Then([&] {
      EXPECT_EQ(PatternMatchLine, c.found) << c.what;
      EXPECT_EQ(TopLine, c.top) << c.what;
    });
    EXPECT_EQ(s.Run(), -1) << c.what;
  }
}

TEST(PatternSearch, MatchesTheTextTheSearchOfFSees) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string pattern;
    int found;  // 0: nothing
    std::vector<std::string> dictionary = {};
  };
  // The x is the 255th character and the last one searched. "wwx" therefore fits, while "wxy"
  // would need the 256th.
  const std::string longLine = std::string(254, 'w') + "xyz";
  // A row here is a run of characters of one class, which may be broken up in the store by colour
  // codes or dictionary entries but not in the text. A tab counts as eight blanks wherever it
  // stands, unlike on the page, where it runs to the next stop. The unnamed cases shift the digits
  // about: after 16 letters they start at offset 16, after 15 letters they begin one byte earlier
  // and run across it. Six digits at a line's end and a 7 on the next line do not make seven.
  const std::vector<Case> cases = {
      {"colour codes inside a word are left out", {"x", "sp\x10li\x06t\x11 word"}, "split w", 2},
      {"a dictionary code is unpacked first",
       {"x", PackText("the quick fox", {"uick f"})},
       "quick fox",
       2,
       {"uick f"}},
      {"a tab is eight blanks", {"tab\there"}, "tab {8}here", 1},
      {"an accented letter folds as the code page has it", {"x", "LE CAF\x90"}, "caf\x82", 2},
      {"by its Unicode code point", {"x", "caf\x82"}, "caf\\x{e9}", 2},
      {"a line-drawing character is one character", {"a\xC4\xC4z"}, "^a..z$", 1},
      {"a cell line's characters",
       {"x", EncodeCellLine({{0x1E, 'x', 3}, {0x07, 'y', 2}}, true)},
       "x{3}y",
       2},
      {"no match runs across a line end", {"ends with a", "b starts"}, "a\\s*b", 0},
      {"nor a class that holds it", {"ends with a", "b starts"}, "a[^z]b", 0},
      {"the text stops at 255 characters, as F's", {longLine}, "wxy", 0},
      {"within them it is found", {longLine}, "wwx", 1},
      {"an empty pattern finds nothing", {"abc"}, "", 0},
      {"a row of a class is not broken by a colour code", {"x 123", "ab12\x10" "345cd"},
       "[0-9]{5}", 2},
      {"one too short is no row", {"x 123456 y", "12 34567"}, "\\d{7}", 0},
      {"a row a dictionary entry ends",
       {"id 1234", PackText("id 12345678", {"d 123"})},
       "[0-9]{7}",
       2,
       {"d 123"}},
      {"a row inside a dictionary entry",
       {"x", PackText("xa1234bx", {"a1234b"})},
       "[0-9]{4}",
       2,
       {"a1234b"}},
      {"a row of whole entries", {"x", PackText("x123123y", {"123"})}, "[0-9]{6}", 2, {"123"}},
      {"a row in either case", {"x", "ABCDEFG"}, "[a-g]{7}", 2},
      {"a tab gives a row of blanks", {"a b", "a\tb"}, "a\\s{8}b", 2},
      {"a row in a cell line", {"x", EncodeCellLine({{0x1E, '1', 3}}, true)}, "[0-9]{3}", 2},
      {"a row far into a long line, at every place in sixteen bytes",
       {"x", "words and more words, on and on, then 1234567 at last"},
       "[0-9]{7}",
       2},
      {"", {"x", "abcdefghijklmnop1234567"}, "[0-9]{7}", 2},
      {"", {"x", "abcdefghijklmno1234567"}, "[0-9]{7}", 2},
      {"", {"x", "abcdefghijklmnopqrstuvwxyzabcdef123456", "7"}, "[0-9]{7}", 0},
      {"a row after a shorter one", {"x", "1 12 ab 123 1234567"}, "[0-9]{7}", 2},
      {"", {"x", "abcdef1 1234567"}, "[0-9]{7}", 2},
      {"a row that starts the line", {"x", "1234567 and words on"}, "[0-9]{7}", 2},
      {"", {"x", "words on and 12345678"}, "[0-9]{7}", 2},
      {"classes only, each needed", {"abc", "123", "abc 123"}, "[a-z]\\s[0-9]", 3},
  };
  for (const Case& c : cases) {
    BookLayout b;
    b.lines = c.lines;
    // Without a dictionary the book is not packed, so bytes such as \x82 and \x90 are the accented
    // letters of the code page and not entry codes.
    b.packed = !c.dictionary.empty();
    b.dictionary = c.dictionary;
    SearchRun s(b);
    s.Keys(Slash(c.pattern));
    EXPECT_EQ(s.Run(), -1) << c.what;
    EXPECT_EQ(PatternMatchLine, c.found) << c.what;
    // A search that finds nothing keeps its message up for 1500 ms; a successful one does not
    // pause. This also catches a match found by a wrong route through the message.
    EXPECT_EQ(s.watch.pausedMs, c.found ? 0 : 1500) << c.what;
  }
}

TEST(PatternSearch, ABadPatternIsNamedAndThePageStays) {
  SearchRun s(AlphaBook());
  s.Keys(std::vector{Ext(scan::PgDn)} + Slash("alpha") + Slash("(al"));
  s.Then([&] {
    EXPECT_EQ(s.run.RowText(ScreenRows).substr(0, 45),
              "  Bad pattern: missing ): (al.  Press any key");
    EXPECT_EQ(TopLine, 20);
    EXPECT_EQ(PatternMatchLine, 30);
  });
  // The blank answers "Press any key"; without it the message would take the n. The n then repeats
  // the last good pattern, although the prompt's text is already the bad one.
  s.Keys({Key(' '), Key('n')});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(PatternString.View(), "(al") << "offered again to mend";
  EXPECT_EQ(s.run.RowText(ScreenRows).substr(0, 4), " L: ");
  EXPECT_EQ(s.watch.pausedMs, 1500) << "N repeats alpha, which is not found past line 30";
}

TEST(PatternSearch, EscStopsTheScan) {
  BookLayout b;
  b.lines.assign(16000, ".");
  b.lines[14999] = "key";
  SearchRun s(b);
  // Esc is queued before the scan starts and so is waiting when the scan looks for a key. Had the
  // scan run on, PatternMatchLine would be 15000 in the check below.
  s.Keys(Slash("k.y") + std::vector{Key(27)});
  s.Then([&] {
    EXPECT_EQ(PatternMatchLine, 0);
    EXPECT_EQ(TopLine, 1);
    EXPECT_EQ(s.run.RowText(ScreenRows).substr(0, 4), " L: ");
  });
  // The stopped search has kept its pattern, so N can take it up again, this time with no key
  // waiting.
  s.Keys({Key('n')});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(PatternMatchLine, 15000) << "N then runs to the end";
}

TEST(HasCapital, LettersWithACapitalInTheCodePage) {
  struct Case {
    const char* pattern;
    bool capital;
  };
  // Capitals that belong to an escape, as in \S or \p{Lu}, do not count, but those in a class do.
  // \x90 is the capital of \x82 in the code page; \xE4, a sigma, is not counted.
  for (Case c :
       {Case{"abc", false}, Case{"aBc", true}, Case{"\\S\\W\\D\\B", false}, Case{"\\p{Lu}x", false},
        Case{"caf\x90", true}, Case{"caf\x82", false}, Case{"[A-Z]", true}, Case{"\xE4", false}}) {
    EXPECT_EQ(HasCapital(c.pattern), c.capital) << c.pattern;
  }
}

TEST(RequiredCharacters, OnlyWhatEveryMatchHolds) {
  struct Case {
    const char* pattern;
    const char* required;
  };
  // The answer may leave out a needed character but must not add one that some match lacks. The
  // group in "a(bd)+c" is passed over although it has to occur, and a bar outside any group
  // empties the answer. A bar in a class or after a backslash is an ordinary character, and so is
  // a "]" that comes first in a class. Letters are given as capitals, whatever the pattern has.
  for (Case c :
       {Case{"abc", "ABC"}, Case{"ab?c", "AC"}, Case{"a(bd)+c", "AC"}, Case{"a|b", ""},
        Case{"xy(a|b)z", "XYZ"}, Case{"x[|]y\\|", "XY|"}, Case{"[xyz]q", "Q"}, Case{"x*y+", "Y"},
        Case{"\\.z", ".Z"}, Case{"a{0,2}b", "B"}, Case{"\\d\\s\\x41\\p{L}k", "K"},
        Case{"(?i)ab", "AB"}, Case{"[]a]b", "B"}, Case{"[[:alpha:]]c", "C"}, Case{"\\Qab", ""},
        Case{"caf\x82", "CAF"}, Case{"^a.$", "A"}}) {
    EXPECT_EQ(RequiredCharacters(c.pattern), CharacterMask(c.required)) << c.pattern;
  }
}

// Each mask in any is a set of which a line must hold at least one character, while all names
// characters that must each be there. A class counts only if it must occur at least once, so
// "[0-9]*" and "{0,3}" give nothing. Classes that are negated, inside a group or beside a bar give
// nothing either.
TEST(PatternLineNeeds, AClassEveryMatchHolds) {
  const uint64_t digits = CharacterMask("0123456789");
  const uint64_t abc = CharacterMask("ABC");
  struct Case {
    const char* pattern;
    std::vector<uint64_t> any;
  };
  for (const Case& c : {Case{"[0-9]{7}", {digits}}, Case{"\\d+x", {digits}},
                        Case{"[a-c][0-9]", {abc, digits}}, Case{"[A-C]", {abc}},
                        Case{"[0-9]*x", {}}, Case{"[0-9]?x", {}}, Case{"[0-9]{0,3}x", {}},
                        Case{"x|[0-9]", {}}, Case{"([0-9])", {}}, Case{"\\bx\\B", {}},
                        Case{"[^x]", {}}, Case{".", {}}}) {
    LineNeeds needs = PatternLineNeeds(c.pattern);
    // Only the first anyCount masks are compared, and in the order of the pattern: "[a-c][0-9]"
    // gives the letters before the digits.
    EXPECT_EQ(std::vector<uint64_t>(needs.any, needs.any + needs.anyCount), c.any) << c.pattern;
  }
  EXPECT_EQ(PatternLineNeeds("x{2}[0-9]{3}").all, CharacterMask("X")) << "a repeat of one or more";
}

}  // namespace
}  // namespace tome
