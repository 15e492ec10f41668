// Text as a terminal shows it: overstrikes, SGR colours and control bytes,
// and the book lines they become.
#include "tomec/terminal_text.h"

#include <gtest/gtest.h>

#include <sstream>

#include "format/cp437.h"
#include "tomec/compiled_book.h"
#include "tomec/markup.h"

namespace tome {
namespace {

// A line's characters as UTF-8, then its looks, a letter for each character:
// "." plain, b bold, u underlined, B both, c control notation.
std::string Described(const LookedLine& line) {
  // Writes one letter per character, not per byte, so a three-byte hyphen still gets a single
  // letter. Control notation takes precedence over bold and underline.
  std::string text, looks;
  for (const LookedChar& c : line) {
    AppendUtf8(text, c.c);
    const TextLook& l = c.look;
    looks += l.control ? 'c' : l.bold && l.underline ? 'B' : l.bold ? 'b' : l.underline ? 'u' : '.';
  }
  return text + "|" + looks;
}

std::string OnlyLine(std::string_view bytes) {
  std::vector<LookedLine> lines = TerminalLines(bytes);
  EXPECT_EQ(lines.size(), 1u) << bytes;
  // A failed EXPECT does not return, so the empty case is caught here before lines[0] is touched.
  // The remaining cases of the table still run.
  return lines.empty() ? "" : Described(lines[0]);
}

TEST(TerminalText, OverstrikesShowAsManMeansThem) {
  // Each pair is the bytes and what Described makes of them. Looks build up: in "_\bx\bx" the
  // first x over the underscore is underlined, and the second x over the first adds bold, giving
  // B. In the last case the tab runs to column 8, so one letter, seven spaces and b make nine
  // plain characters.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"N\bNAME", "NAME|b..."},
      {"_\bx", "x|u"},
      {"x\b_", "x|u"},
      {"_\b_", "_|b"},                                   // a bold underscore
      {"_\bx\bx", "x|B"},                                // bold and underlined
      {"ab\b\bab", "ab|bb"},                             // backspaces in a row
      {"+\bo", "o|."},                                   // other pairs: the later character
      {"\xe2\x80\x90\b\xe2\x80\x90", "\xe2\x80\x90|b"},  // UTF-8, as man -Tutf8 writes
      {"\bx", "^Hx|cc."},                                // nothing to strike over
      {"a\tb\b\b", "a       b|........."},               // backspaces with nothing after them
  };
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(OnlyLine(bytes), shown) << bytes;
}

TEST(TerminalText, OtherControlBytesShowAsLessShowsThem) {
  // Notation is marked c for each character it takes up: a stray byte E9 becomes the four of
  // "<E9>", while C2 85 is valid UTF-8 for a control character and becomes the eight of
  // "<U+0085>". For an unknown sequence just "ESC" is marked and the rest is ordinary text.
  // Hyperlinks and title settings vanish, leaving the text around them.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\x01z", "a^Az|.cc."},
      {"\x7f", "^?|cc"},
      {"a\rb", "a^Mb|.cc."},
      {"\xe9t\xc3", "<E9>t<C3>|cccc.cccc"},
      {"\xc2\x85", "<U+0085>|cccccccc"},
      {"\x1b[5n", "ESC[5n|ccc..."},  // a sequence that is no colour
      {"\x1b[?25lx", "ESC[?25lx|ccc......"},
      {"red\x1b[K!", "red!|...."},                                 // grep's erase to the line's end
      {"\x1b]8;;http://x/\x1b\\link\x1b]8;;\x1b\\", "link|...."},  // a hyperlink
      {"\x1b]0;title\a.", ".|."},
      {"ab\tc", "ab      c|........."},
  };
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(OnlyLine(bytes), shown) << bytes;
}

TEST(TerminalText, LinesEndAtLineFeedsWithOrWithoutCarriageReturn) {
  // A carriage return before a line feed belongs to the line end and is dropped, though one inside
  // a line shows as ^M. The empty line is kept, and the last line counts without a line feed.
  std::vector<LookedLine> lines = TerminalLines("one\r\ntwo\n\nlast");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Described(lines[0]), "one|...");
  EXPECT_EQ(Described(lines[2]), "|");
  EXPECT_EQ(Described(lines[3]), "last|....");
  EXPECT_TRUE(TerminalLines("").empty());
}

TEST(TerminalText, SgrSetsTheNearestPcColours) {
  struct Case {
    std::string params;
    // PC colour numbers, with -1 for a colour not set. ANSI and the PC swap the red and blue bits,
    // so ANSI yellow, 3, is the PC's 6, and bright red, 9, is 12.
    int fg, bg;
    bool bold = false, underline = false, reverse = false;
  };
  // An extended colour uses up its own parameters: in "48;5;208;1" the final 1 is still bold.
  // Colons hold subparameters together, so "4:0" turns underline off and does not mean 4 and then
  // a reset. Reverse is recorded as a flag and leaves both colours where they were, as "7;31;42"
  // shows.
  const std::vector<Case> cases = {
      {"31", 4, -1},  // ANSI red is the PC's colour 4
      {"33", 6, -1},
      {"34", 1, -1},
      {"36", 3, -1},
      {"01;34", 1, -1, true},
      {"91", 12, -1},
      {"44", -1, 1},
      {"103", -1, 14},
      {"38;5;9", 12, -1},
      {"38;5;196", 4, -1},  // 255,0,0 is nearer AA0000 than FF5555
      {"38;5;21", 1, -1},
      {"38;5;231", 15, -1},
      {"38;5;232", 0, -1},
      {"38;5;250", 7, -1},
      {"38;2;255;255;0", 14, -1},
      {"38:2::0:170:0", 2, -1},
      {"38:5:13;4", 13, -1, false, true},
      {"48;5;208;1", -1, PcColourOfXterm(208), true},
      {"4:0", -1, -1},
      {"7;31;42", 4, 2, false, false, true},
      {"31;39;41;49", -1, -1},
      {"1;22", -1, -1},
      {"1;4;7;0", -1, -1},
      {"", -1, -1},
  };
  for (const Case& c : cases) {
    TextLook look;
    ApplySgr(c.params, look);
    EXPECT_EQ(look.fg, c.fg) << c.params;
    EXPECT_EQ(look.bg, c.bg) << c.params;
    EXPECT_EQ(look.bold, c.bold) << c.params;
    EXPECT_EQ(look.underline, c.underline) << c.params;
    EXPECT_EQ(look.reverse, c.reverse) << c.params;
  }
  // ApplySgr changes the look it is given, so a later sequence adds to an earlier one.
  TextLook kept;
  ApplySgr("1;32", kept);
  ApplySgr("4", kept);
  EXPECT_EQ(kept.fg, 2);
  EXPECT_TRUE(kept.bold && kept.underline);
}

TEST(TerminalText, ColoursCarryOverFromLineToLine) {
  std::vector<LookedLine> lines = TerminalLines("\x1b[32mgreen\nstill\x1b[0m plain");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1][0].look.fg, 2);
  EXPECT_EQ(lines[1].back().look.fg, -1);
}

// Splits at line feeds and drops them; a final line feed adds no empty string.
std::vector<std::string> SourceLines(const std::string& source) {
  std::vector<std::string> lines;
  std::istringstream in(source);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TerminalText, LinesBecomeTextWithHighlightsOrCellsInTheirColours) {
  const std::string text =
      "N\bNA\bAM\bME\bE\n"
      "  ls [_\bO_\bP_\bT]\n"
      ".TH {b} x\x01\n"
      "\x1b[33mcommit\x1b[m 1a2b\n"
      "\x1b[7m{\x1b[m\n"
      "\xe2\x80\x9cquoted\xe2\x80\x9d\n";
  TextSource s = TerminalTextToSource(text, "notes.txt");
  // Highlights still open at the end of a line are not closed, as in "{b}NAME". A line that starts
  // with a dot needs .text or it would be taken for a directive, and a literal brace is doubled.
  // Coloured lines become .cells, where reverse is written as the default colours swapped.
  EXPECT_EQ(SourceLines(s.source), (std::vector<std::string>{
                                       ".title notes.txt",
                                       "{b}NAME",
                                       "  ls [{u}OPT{/b}]",
                                       ".text .TH {{b} x{i}^A",
                                       ".cells {brown on black}commit{light grey on black} 1a2b",
                                       ".cells {black on light grey}{{",
                                       "\"quoted\"",
                                   }));
  // One entry for each source line: the input line it came from, counted from 1, or 0 for the
  // title, which comes from none.
  EXPECT_EQ(s.origins, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  // The two curly quotes, written as plain ones.
  EXPECT_EQ(s.replaced, 2);
}

TEST(TerminalText, LongLinesFoldAtTheScreensWidth) {
  std::string line(TextFoldWidth * 2 + 5, 'x');
  TextSource s = TerminalTextToSource(line + "\nnext\n", "");
  EXPECT_EQ(SourceLines(s.source),
            (std::vector<std::string>{std::string(TextFoldWidth, 'x'),
                                      std::string(TextFoldWidth, 'x'), "xxxxx", "next"}));
  // The folded pieces all keep the number of the line they were cut from. With an empty name there
  // is no title line, so no 0 either.
  EXPECT_EQ(s.origins, (std::vector<int>{1, 1, 1, 2}));
}

TEST(TerminalText, TheBookShowsTheTextAsTheTerminalDid) {
  const std::string text =
      "B\bBold and _\bu\n"
      "~/path {x}\n"
      "\x1b[1;31mred\x1b[0m\n";
  CompileOutcome c = CompileTerminalText(text, "", "standard input");
  ASSERT_FALSE(c.image.empty());
  EXPECT_FALSE(c.diagnostics.HasErrors());
  LoadIntoReader(c.image);
  EXPECT_EQ(LineCount, 3);
  // The literal is split after \x06 because B is a hexadecimal digit: "\x06B" would be read as one
  // escape.
  EXPECT_EQ(ReaderText(1),
            "\x06"
            "B\x05old and \x03u");
  EXPECT_EQ(ReaderText(2, false), "~/path {x}");
  EXPECT_EQ(ReaderText(3, false), "red");
}

TEST(TerminalText, TextToBeShownAtOnceIsNotPacked) {
  const std::string text = Repeat("the same words of prose, over and over again,\n", 100);
  // The last argument turns packing off, which leaves both byte counts equal. The second call
  // leaves it at its default and must shrink the same repetitive text to under half.
  CompileOutcome shown = CompileTerminalText(text, "", "shown", {}, false);
  ASSERT_FALSE(shown.image.empty());
  EXPECT_EQ(shown.stats.packedBytes, shown.stats.plainBytes);
  CompileOutcome kept = CompileTerminalText(text, "", "kept");
  ASSERT_FALSE(kept.image.empty());
  EXPECT_LT(kept.stats.packedBytes, kept.stats.plainBytes / 2);
}

}  // namespace
}  // namespace tome
