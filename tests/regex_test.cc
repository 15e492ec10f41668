// The reader's regular expressions: errors as RE2 words them, leftmost-first
// matches over code page 437, agreement with RE2 itself, and linear time.
#include "search/regex.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <random>

#include "format/cp437.h"
#include "search/pattern.h"
#include "search/regex_program.h"

namespace tome {
namespace {

// Turns each code page 437 byte into the character that the reader's expressions take it for, so
// that RE2 can be given the same text as UTF-8.
std::string Utf8Of(std::string_view cp437) {
  std::string out;
  for (char c : cp437) AppendUtf8(out, RegexCodePoint(static_cast<uint8_t>(c)));
  return out;
}

// Bytes of UTF-8 before character `at` of cp437.
std::size_t Utf8Offset(std::string_view cp437, std::size_t at) {
  // Converts a position counted in characters into the byte position RE2 reports. In "\x82a" the a
  // is character 1 but byte 2, since the accented letter takes two bytes in UTF-8.
  return Utf8Of(cp437.substr(0, at)).size();
}

TEST(Regex, ABadPatternIsNamedAsRE2NamesIt) {
  struct Case {
    const char* pattern;
    const char* message;
  };
  // Repeat counts stop at 1000, and nested counts are multiplied: (a{600}){2} would come to 1200,
  // so its {2} is named. In the last case each count is allowed by itself, and only the size of
  // the compiled program is too much.
  for (Case c : {
           Case{"(al", "missing ): (al"},
           Case{"a)", "unexpected ): a)"},
           Case{"**", "no argument for repetition operator: *"},
           Case{"a**", "bad repetition operator: **"},
           Case{"a*??", "bad repetition operator: *??"},
           Case{"a{2}{3}", "bad repetition operator: {2}{3}"},
           Case{"(?i)+", "no argument for repetition operator: +"},
           Case{"a{2,1}", "invalid repetition size: {2,1}"},
           Case{"x{1001}", "invalid repetition size: {1001}"},
           Case{"(a{600}){2}", "invalid repetition size: {2}"},
           Case{"(?P<n>", "missing ): (?P<n>"},
           Case{"(?P<n", "invalid named capture group: (?P<n"},
           Case{"(?P<a-b>x)", "invalid named capture group: (?P<a-b>"},
           Case{"(?P=n)", "invalid perl operator: (?P"},
           Case{"(?z)", "invalid perl operator: (?z"},
           Case{"(?i-)", "invalid perl operator: (?i-)"},
           Case{"(?<=a)", "invalid perl operator: (?<"},
           Case{"a\\", "trailing \\"},
           Case{"\\q", "invalid escape sequence: \\q"},
           Case{"\\1", "invalid escape sequence: \\1"},
           Case{"\\e", "invalid escape sequence: \\e"},
           Case{"\\x4", "invalid escape sequence: \\x4"},
           Case{"\\x{110000}", "invalid escape sequence: \\x{110000"},
           Case{"\\Qa\\E\\E", "invalid escape sequence: \\E"},
           Case{"[a", "missing ]: [a"},
           Case{"[]", "missing ]: []"},
           Case{"[z-a]", "invalid character class range: z-a"},
           Case{"[a-\\d]", "invalid escape sequence: \\d"},
           Case{"[\\b]", "invalid escape sequence: \\b"},
           Case{"[[:foo:]]", "invalid character class range: [:foo:]"},
           Case{"\\p{Foo}", "invalid character class range: \\p{Foo}"},
           Case{"\\pX", "invalid character class range: \\pX"},
           Case{"\\p{Cn}", "invalid character class range: \\p{Cn}"},
           Case{"((((((((((x{10}){10}){10}){10}){10}){10}){10}){10}){10}){10})",
                "invalid repetition size: {10}"},
           Case{"(?:a|b|c|d|e|f|g|h|i|j){1000}(?:a|b|c|d|e|f|g|h|i|j){1000}",
                "pattern too large - compile failed"},
       }) {
    Regex re;
    // Compile returns the message itself, and an empty string when the pattern is good.
    EXPECT_EQ(re.Compile(c.pattern, false), c.message) << c.pattern;
  }
}

TEST(Regex, FindsTheLeftmostFirstMatch) {
  struct Case {
    const char* pattern;
    const char* line;
    int start;  // -1: no match
    int end;
  };
  // Among matches at the same place the earlier alternative wins, not the longer one: a|ab takes
  // one character of "xab", ab|a takes two. A line's bytes are glyphs, not control codes, so byte
  // 10 is matched by the dot and by \x{25d9} but not by \n. Letters beyond ASCII fold their case,
  // yet \w does not count them as word characters.
  for (Case c : {
           Case{"b+", "abbbc", 1, 4},
           Case{"b+?", "abbbc", 1, 2},
           Case{"a|ab", "xab", 1, 2},
           Case{"ab|a", "xab", 1, 3},
           Case{"(a|ab)(c|bcd)", "abcd", 0, 4},
           Case{"x*", "yx", 0, 0},
           Case{"^b", "ab", -1, 0},
           Case{"a$", "aa", 1, 2},
           Case{"\\Aa.\\z", "ab", 0, 2},
           Case{"\\bis\\b", "this is", 5, 7},
           Case{"\\Bis", "this is", 2, 4},
           Case{"[^a-c]+", "abxyzc", 2, 5},
           Case{"[[:digit:]x]{2,3}", "a1x2b", 1, 4},
           Case{"a{2}", "aaa", 0, 2},
           Case{"a{2,}?", "aaaa", 0, 2},
           Case{"(?:ab){1,2}", "ababab", 0, 4},
           Case{"hello", "Say HELLO", 4, 9},
           Case{"Hello", "Say HELLO", -1, 0},
           Case{"(?i)Hello", "Say HELLO", 4, 9},
           Case{"caf\x82", "CAF\x90!", 0, 4},
           Case{"\xE5", "\xE4", 0, 1},
           Case{"caf\\x{e9}", "caf\x82", 0, 4},
           Case{"\\x{25d9}", "a\n", 1, 2},
           Case{"\\x{e8}", "\x8A", 0, 1},
           Case{"[\\x{e0}-\\x{e9}]+", "\x85\x82\x81", 0, 2},
           Case{"\\p{Lu}\\P{L}", "aB1", 1, 3},
           Case{"\\pN+",
                "x\xFD"
                "2",
                1, 3},
           Case{"\\p{Sm}", "a\xF1", 1, 2},
           Case{"\\w+", "\x82t\x82", 1, 2},
           Case{"\\d\\s", "1x2 ", 2, 4},
           Case{".", "\n", 0, 1},
           Case{"\\n", "\n", -1, 0},
           Case{"\\Q.*\\E+", "a.**", 1, 4},
           Case{"(?U)a+", "aaa", 0, 1},
           Case{"(?U)a+?", "aaa", 0, 3},
           Case{"\\101\\060", "xA0", 1, 3},
           Case{"(?P<x>a)(?<y>b)", "ab", 0, 2},
           Case{"", "abc", 0, 0},
       }) {
    std::string line = c.line;
    Regex re;
    // A capital in the pattern makes the search case-sensitive, which is why "Hello" misses "Say
    // HELLO" where "hello" finds it; (?i) overrides that. An assertion is used because the
    // searches below need a compiled pattern.
    ASSERT_EQ(re.Compile(c.pattern, HasCapital(c.pattern)), "") << c.pattern;
    std::size_t start = 0, end = 0, vmStart = 0, vmEnd = 0;
    bool found = re.Find(line, 0, start, end);
    EXPECT_EQ(found, c.start >= 0) << c.pattern << " in " << c.line;
    // The same question goes through three entry points: Find, the Pike VM directly, and
    // HoldsMatch, which answers only yes or no. They must agree with each other as well as with
    // the table.
    EXPECT_EQ(re.FindByPikeVm(line, 0, vmStart, vmEnd), found) << c.pattern << " in " << c.line;
    EXPECT_EQ(re.HoldsMatch(line), c.start >= 0) << c.pattern << " in " << c.line;
    // The checks above do not stop the test, so a wrong match can get this far; without the second
    // condition a start of -1 would be cast to a huge unsigned number.
    if (found && c.start >= 0) {
      EXPECT_EQ(start, static_cast<std::size_t>(c.start)) << c.pattern << " in " << c.line;
      EXPECT_EQ(end, static_cast<std::size_t>(c.end)) << c.pattern << " in " << c.line;
      EXPECT_EQ(vmStart, start);
      EXPECT_EQ(vmEnd, end);
    }
  }
}

TEST(Regex, AMatchFromAPlaceSeesTheCharacterBefore) {
  struct Case {
    const char* pattern;
    const char* line;
    std::size_t from;
    int start;  // -1: none
  };
  // The search starts at from, but the character before it still counts. In "axy" from 1 the x
  // follows a letter, so \b fails there; treating place 1 as the start of the line would wrongly
  // match. In "ax x" from 2 the remaining x follows a space, so \B fails.
  for (Case c :
       {Case{"\\bx|^y", "axy", 1, -1}, Case{"\\bx|^y", "a x", 1, 2}, Case{"\\Bx", "ax x", 1, 1},
        Case{"\\Bx", "ax x", 2, -1}, Case{"[a-c]{2}", "abcabc", 1, 1},
        Case{"(?:x|abc)a", "abcabca", 1, 3}, Case{"\\w+ing", "sing, ring", 4, 6}}) {
    Regex re;
    ASSERT_EQ(re.Compile(c.pattern, false), "");
    // Both searches write to the same end, which is not compared; this test is about where a match
    // starts.
    std::size_t start = 0, end, vmStart = 0;
    EXPECT_EQ(re.Find(c.line, c.from, start, end), c.start >= 0) << c.pattern << " " << c.line;
    EXPECT_EQ(re.FindByPikeVm(c.line, c.from, vmStart, end), c.start >= 0) << c.pattern;
    if (c.start >= 0) {
      EXPECT_EQ(start, static_cast<std::size_t>(c.start)) << c.pattern;
      EXPECT_EQ(vmStart, start) << c.pattern;
    }
  }
}

TEST(Regex, AgreesWithRE2OverTheGlyphsUnicode) {
  // Every pattern here must compile in both engines. Many can match nothing at all or repeat an
  // empty group, such as (a*)* and (|a)+, where engines most easily differ about the end of a
  // match.
  const char* patterns[] = {
      "a",
      "ab|ba",
      "a+b*",
      "a*?b",
      "(a|ab)(b|)",
      "(ab|a)(bb|b)?",
      "^a",
      "b$",
      "^$",
      "\\bab",
      "a\\b",
      "\\Bb",
      "[a-c]+",
      "[^ab ]+",
      "a{2,3}",
      "a{2,3}?",
      "(?:ab){2,}",
      "(a|b|)+c",
      "(a*)+b",
      "(a*)*",
      "(|a)+",
      "(a?){3}",
      "x?",
      "[[:alpha:]]{3}",
      "[[:^alpha:]]+",
      "\\w+\\W",
      "\\d+",
      "\\s",
      ".\\b.",
      "caf\x82",
      "\xE4+",
      "\xE8\xE5",
      "\\p{Lu}+",
      "\\p{Ll}\\p{P}",
      "\\PL+",
      "\\p{^N}",
      "\\pS",
      "[\\x{e0}-\\x{fc}]+",
      "\\x{25d9}",
      "[\xC4-\xDA]",
      "A[bc]",
      "(?i)AB",
      "(?i)\\p{Lu}",
      "(?i)[^a]",
      "[\\d\xE4]{2}",
      "a.{3}b",
      ".*a",
      "(a|b)*?b",
      "b(?:a|b){2}a",
      "(?U)a+b?",
      "\\Qa.b\\E|b+",
      "(?i:A)b",
      "\\x41",
      "[a\\-z]+",
      "\\x{ca}",
      "\\W+",
      "[^k\\x{3c3}]+",
      "[[:^lower:]]",
      "\\P{Lu}+",
      "a(?i)*",
  };
  // The literal holds 20 characters; the length of 21 takes in its closing null byte too, so the
  // lines also contain character 0.
  const std::string alphabet = std::string("abkAB1 _-.\x82\x88\x90\xE4\xE5\xE8\xED\xC4\n\xFD", 21);
  // A fixed seed gives the same lines on every run, so a failure can be repeated.
  std::mt19937 random(437);
  std::vector<std::string> lines = {""};
  for (int k = 0; k < 300; ++k) {
    // Lines are 0 to 23 characters long; the empty line is also put in by hand, so it is covered
    // whatever the generator gives.
    std::string line(random() % 24, ' ');
    for (char& c : line) c = alphabet[random() % alphabet.size()];
    lines.push_back(line);
  }
  for (const char* pattern : patterns) {
    // Both engines get the same case rule, taken from the pattern as it is in a real search;
    // otherwise they would answer different questions.
    bool caseSensitive = HasCapital(pattern);
    Regex re;
    ASSERT_EQ(re.Compile(pattern, caseSensitive), "") << pattern;
    RE2::Options options;
    options.set_never_nl(true);
    options.set_case_sensitive(caseSensitive);
    // RE2 reads patterns as UTF-8 by default, so the pattern is converted in the same way as the
    // lines.
    RE2 oracle(Utf8Of(pattern), options);
    ASSERT_TRUE(oracle.ok()) << pattern;
    for (const std::string& line : lines) {
      std::string text = Utf8Of(line);
      re2::StringPiece found;
      bool matches = oracle.Match(text, 0, text.size(), RE2::UNANCHORED, &found, 1);
      std::size_t start = 0, end = 0, vmStart = 0, vmEnd = 0;
      // Assertions end the test at the first disagreement about whether there is a match; the
      // places compared below mean nothing unless both engines found one.
      ASSERT_EQ(re.Find(line, 0, start, end), matches) << pattern << " in " << text;
      ASSERT_EQ(re.FindByPikeVm(line, 0, vmStart, vmEnd), matches) << pattern << " in " << text;
      ASSERT_EQ(re.HoldsMatch(line), matches) << pattern << " in " << text;
      if (!matches) continue;
      // RE2 hands back a view into text, so the distance between the two pointers is the byte
      // offset of the match.
      auto at = static_cast<std::size_t>(found.data() - text.data());
      // The reader counts characters and RE2 counts bytes, so the reader's places are converted
      // before they are compared.
      EXPECT_EQ(Utf8Offset(line, start), at) << pattern << " in " << text;
      EXPECT_EQ(Utf8Offset(line, end), at + found.size()) << pattern << " in " << text;
      EXPECT_EQ(vmStart, start) << pattern << " in " << text;
      EXPECT_EQ(vmEnd, end) << pattern << " in " << text;
    }
  }
}

// To know whether an a stands 18 characters before the end, an automaton must remember which of
// the last 18 characters were a. That allows up to 2^18 = 262144 different states, and 3000 random
// lines of 200 characters keep producing new ones.
TEST(Regex, TheDfaAgreesWithThePikeVmWhenItsCacheFills) {
  // Every line gives new states: the cache fills and is emptied many times.
  Regex re;
  ASSERT_EQ(re.Compile("a[ab]{17}$", true), "");
  std::mt19937 random(1);
  for (int k = 0; k < 3000; ++k) {
    std::string line(200, 'a');
    for (char& c : line) c = random() % 2 ? 'a' : 'b';
    // A match is an a and 17 more characters up to the end, so it can start only at 200 - 18 =
    // 182. Setting that character by hand decides the answer: even k matches, odd k does not.
    line[200 - 18] = k % 2 ? 'b' : 'a';
    std::size_t start, end;
    ASSERT_EQ(re.HoldsMatch(line), re.FindByPikeVm(line, 0, start, end)) << line;
    // Agreement alone would also hold if both were wrong, so the known answer is checked too.
    ASSERT_EQ(re.HoldsMatch(line), k % 2 == 0) << line;
  }
}

TEST(Regex, APatternThatWouldBacktrackIsAnsweredInOnePass) {
  struct Case {
    const char* pattern;
    char fill;
    bool matches;
  };
  // A matcher that tried each way of splitting the line among the nested repeats would need
  // exponential time here. No clock is read: such a matcher would simply not finish. The pair with
  // 255 and 256 also tests the limit, because 255 letters satisfy a{255} when each optional a is
  // empty, but can never satisfy a{256}.
  for (Case c : {Case{"(a*)*b", 'a', false}, Case{"(a|a)*c", 'a', false},
                 Case{"(x+x+)+y", 'x', false}, Case{"(a?){255}a{255}", 'a', true},
                 Case{"(a?){256}a{256}", 'a', false}, Case{"(.*)*\\b(.*)*z", 'a', false}}) {
    Regex re;
    ASSERT_EQ(re.Compile(c.pattern, false), "") << c.pattern;
    std::string line(255, c.fill);
    std::size_t start, end;
    EXPECT_EQ(re.HoldsMatch(line), c.matches) << c.pattern;
    EXPECT_EQ(re.Find(line, 0, start, end), c.matches) << c.pattern;
    EXPECT_EQ(re.FindByPikeVm(line, 0, start, end), c.matches) << c.pattern;
  }
}

TEST(Regex, ClassMembersIgnoreCase) {
  auto members = RegexClassMembers("[a-c\xE4]");
  std::string in;
  // Walking the table in byte order gives the expected string its order: capitals, small letters,
  // then the Greek pair.
  for (int c = 0; c < 256; ++c) {
    if (members[c]) in.push_back(static_cast<char>(c));
  }
  EXPECT_EQ(in, "ABCabc\xE4\xE5");
  const std::array<bool, 256> none{};
  EXPECT_EQ(RegexClassMembers("ab"), none) << "two characters are no class";
  // A class that does not parse gives an empty table, not an error.
  EXPECT_EQ(RegexClassMembers("[a"), none);
}

}  // namespace
}  // namespace tome
