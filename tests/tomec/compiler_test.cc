/*
 * Compiles short sources and checks the image that comes back, so that directives, limits and
 * characters are tested by their effect. Depending on the test, the image is loaded with
 * LoadIntoReader and asked through the reader's header and line functions, decoded by ReadImage
 * into a BookLayout, or shown by a ReaderRun. The first way goes through global state, so
 * ReaderText and LineCount tell of the book loaded last. A refused source shows as an empty image
 * with the reasons in its diagnostics, while a warning comes with a full image.
 */
#include "tomec/compiler.h"

#include <gtest/gtest.h>

#include "book/line_access.h"
#include "format/large_image.h"
#include "support/reader_run.h"
#include "tomec/compiled_book.h"
#include "tomec/image_reader.h"

namespace tome {
namespace {

// n sections, each named and holding one line.
std::string Sections(int n, const std::string& name) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += ".section " + name + std::to_string(i) + "\nline\n";
  return out;
}

// Joins errors and warnings alike, so comparing the result with "" demands a silent compile and
// prints the messages when it was not.
std::string Messages(const Diagnostics& diags) {
  std::string all;
  for (const Diagnostic& d : diags) all += FormatDiagnostic("source", d) + "\n";
  return all;
}

TEST(CompileSource, DirectivesFillTheHeader) {
  const std::string source =
      ".title A title\n"
      ".margin 3\n"
      ".scheme 7\n"
      ".colour status black on cyan\n"
      ".colour text light grey on blue\n"
      ".colour bold yellow on blue\n"
      ".colour italic #1A\n"
      ".colour underline white\n"
      ".menu-style 23\n"
      ".menu-colour normal white on red\n"
      ".menu-colour highlight #70\n"
      ".heading One\n"
      ".heading Two\n"
      ".info First\n"
      ".info\n"
      ".info  Third\n"
      ".comment not part of the book\n"
      "Before\n"
      ".section Alpha\n"
      "A1\n"
      "A2\n"
      ".section Beta\n"
      "B1\n"
      ".section\n"
      "C1\n";
  LoadIntoReader(MustCompile(source));
  EXPECT_EQ(BookTitle(), "A title");
  EXPECT_EQ(LeftMargin(), 3);
  EXPECT_EQ(ColourScheme(), 7);
  // In the order status, text, bold, italic, underline. A colour byte is background * 16 +
  // foreground: black on cyan is 3 * 16 + 0 = 0x30. The lone "white" gets a black background,
  // 0x0F, and "#1A" is taken as the byte itself.
  const uint8_t colours[] = {0x30, 0x17, 0x1E, 0x1A, 0x0F};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(BookColours(i), colours[i]) << i;
  EXPECT_EQ(HeaderByte(header::MenuColours), 0x4F);
  EXPECT_EQ(HeaderByte(header::MenuColours + 1), 0x70);
  EXPECT_EQ(HeaderByte(header::MenuStyle), 23);
  EXPECT_EQ(HeaderByte(header::HeadingCount), 2);
  EXPECT_EQ(HeaderString(MenuHeadingOffset(2), 40), "Two");
  EXPECT_EQ(HeaderByte(header::InfoLineCount), 3);
  // A bare .info still makes a line, an empty one. One blank separates a directive from its text,
  // so the second blank before "Third" belongs to the line.
  EXPECT_EQ(HeaderString(InfoLineOffset(2), 58), "");
  EXPECT_EQ(HeaderString(InfoLineOffset(3), 58), " Third");
  // Before, A1, A2, B1 and C1: directives and the .comment take no book line.
  ASSERT_EQ(LineCount, 5);
  EXPECT_EQ(ReaderText(1), "Before");
  EXPECT_EQ(ReaderText(5), "C1");
  ASSERT_EQ(SectionCount(), 3);
  // Starts are book line numbers counted from 1, not source lines: one line precedes Alpha, and
  // Alpha's two lines put Beta at 4.
  EXPECT_EQ(SectionStarts(1), 2);
  EXPECT_EQ(SectionStarts(2), 4);
  EXPECT_EQ(SectionStarts(3), 5);
  ASSERT_EQ(MenuEntryCount(), 2) << "the unnamed section has no entry";
  EXPECT_EQ(MenuEntries(1), "Alpha");
  EXPECT_EQ(MenuEntries(2), "Beta");
  // The source has no .pack directive, so this also pins packing as the default.
  EXPECT_TRUE(PackedText());
}

TEST(CompileSource, APlainTextFileIsABook) {
  // The second form adds a byte order mark and carriage returns and lacks the final line end; both
  // must give the same three lines. Its literal is split after \xBF because the F of "First" would
  // otherwise be read as another hex digit.
  for (const char* source : {"First line\n\nThird, with {curly} braces and a.dot\n",
                             "\xEF\xBB\xBF"
                             "First line\r\n\r\nThird, with {curly} braces and a.dot"}) {
    LoadIntoReader(MustCompile(source));
    ASSERT_EQ(LineCount, 3);
    EXPECT_EQ(ReaderText(1), "First line");
    EXPECT_EQ(ReaderText(2), "");
    EXPECT_EQ(ReaderText(3), "Third, with {curly} braces and a.dot");
    EXPECT_EQ(SectionCount(), 0);
    EXPECT_EQ(BookTitle(), "");
  }
}

// A plain book's I shows what a Markdown book's does when the source gives none.
TEST(CompileSource, ABookWithoutInfoLinesGetsTheDefaultOnes) {
  using Lines = std::vector<std::string>;
  // The name is what tomec would read the source under; its directory is dropped. With a title the
  // default is title, blank line, file name and the tomec line; without one it begins at the file
  // name. In the name, é becomes code page 437's \x82, and the euro sign, which has no code there,
  // becomes '?' instead of an error.
  struct Case {
    std::string source, name;
    Lines info;
  } cases[] = {
      {".title Notes\ntext\n", "dir/notes.txt", {"Notes", "", "notes.txt", "made by tomec"}},
      {"text\n", "notes.txt", {"notes.txt", "made by tomec"}},
      {"text\n", "/tmp/caf\xc3\xa9 \xe2\x82\xac.txt", {"caf\x82 ?.txt", "made by tomec"}},
      {".info Mine\ntext\n", "notes.txt", {"Mine"}},
      // An extracted source compiles back to the image it came from.
      {"text\n", "", {}},
  };
  for (const Case& c : cases) {
    CompileOutcome out = CompileSource(c.source, {}, c.name);
    ASSERT_FALSE(out.image.empty()) << c.name;
    BookLayout book;
    std::string error;
    ASSERT_TRUE(ReadImage(out.image, book, error)) << error;
    // Compares the whole list, so a default line added after the author's own .info would fail
    // too.
    EXPECT_EQ(book.infoLines, c.info) << c.name;
  }
}

// Each source line, and the 80 cells the reader's page shows for it.
struct ShownCase {
  // Must make exactly one book line, since the case's index gives both the screen row and the line
  // number below.
  std::string source;
  std::string row;  // code page 437, before the blanks that fill the row
  bool cells;       // stored as a row of cells
};

TEST(CompileSource, EveryLineShowsAsWrittenPackedOrNot) {
  const std::vector<ShownCase> cases = {
      {"plain words", "  plain words", false},
      {"{b}bold{/b} and a\ttab", "  bold and a        tab", false},
      {"é, ½ and ─ stay characters", "  \x82, \xab and \xc4 stay characters", false},
      {"☺ leads the line", "  \x01 leads the line", false},
      {"-C-screen only", "  screen only", false},
      {"[X -P :date]Show the date", "  Show the date", false},
      {"~/.tmux.conf", "  ~/.tmux.conf", true},
      {"♥ hearts ♦ and\ta tab", "  \x03 hearts \x04 and        a tab", true},
      {"○ ♀ ♪", "  \x09 \x0c \x0d", true},
      {"← starts it", "  \x1b starts it", true},
      {".text [X] is done", "  [X] is done", true},
      {".text -C- dashes", "  -C- dashes", true},
      {".text .title as text", "  .title as text", false},
      {".cells {white on blue}A{═*3}", "A\xcd\xcd\xcd", true},
  };
  // Packing may change how lines are stored but neither what the page shows nor which lines become
  // cells, so both settings share one table. The margin of 2 gives the two leading blanks in the
  // expected rows; the .cells line starts at the screen's edge without them.
  for (const char* pack : {"on", "off"}) {
    std::string source = std::string(".pack ") + pack + "\n.margin 2\n";
    for (const ShownCase& c : cases) source += c.source + "\n";
    BookLayout book;
    std::string error;
    ASSERT_TRUE(ReadImage(MustCompile(source), book, error)) << error;
    ReaderRun run(book);
    run.Start();
    for (std::size_t i = 0; i < cases.size(); ++i) {
      std::string row = cases[i].row;
      row.resize(80, ' ');
      EXPECT_EQ(run.RowText(static_cast<int>(i) + 2), row) << cases[i].source << ", pack " << pack;
      // Called for its side effect: fetching the line sets IsCellLine, and the text is dropped. It
      // relies on the run having made this book the reader's current one.
      ReaderText(static_cast<unsigned>(i) + 1);
      EXPECT_EQ(IsCellLine, cases[i].cells) << cases[i].source;
    }
    // The last case is the .cells line; its first cell is white on blue, 1 * 16 + 15 = 0x1F.
    EXPECT_EQ(run.AttrAt(1, static_cast<int>(cases.size()) + 1), 0x1F);
  }
}

struct ErrorCase {
  const char* what;
  std::string source;
  int line;
  std::string says;
};

// Lengths and counts are tried one past their limit: 31 characters for a title of 30, a fourth
// heading, an eleventh info line. Where two lines are involved, the table fixes which is blamed:
// the second .title when given twice, but the first .section when it is empty.
TEST(CompileSource, EveryLimitAndMistakeIsAnErrorAtItsLine) {
  const std::vector<ErrorCase> cases = {
      {"title", ".title " + std::string(31, 'x'), 1, "at most 30"},
      {"heading", ".heading " + std::string(41, 'x'), 1, "at most 40"},
      {"menu entry", ".section " + std::string(41, 'x') + "\nx", 1, "at most 40"},
      {"info line", ".info " + std::string(59, 'x'), 1, "at most 58"},
      {"headings", Repeat(".heading h\n", 4), 4, "at most 3 headings"},
      {"info lines", Repeat(".info i\n", 11), 11, "at most 10 info lines"},
      {"program without colon", "[X date]Show it", 1, "needs ':'"},
      {"program without bracket", "[X :date Show it", 1, "needs ']'"},
      {"empty command", "[X :]Show it", 1, "empty"},
      {"bracket first", "[X] :date]Show it", 1, "before the command"},
      {"option without letter", "[X -:date]Show it", 1, "option letter"},
      {"code in a command", "[X :{b}date]Show it", 1, "cannot hold codes"},
      {"misread in colour", "{b}home{/b} is ~", 1, "colour codes"},
      {"misread in program", "[X :date]I ♥ dates", 1, "program line"},
      {"not code page 437", "5€", 1, "code page 437"},
      {"not UTF-8", "ok\n\xff\n", 2, "UTF-8"},
      {"section at the end", "a\n.section X\n", 2, "at least one line"},
      {"empty section", ".section A\n.section B\nx", 1, "no lines"},
      {"entry after no entry", ".section\na\n.section B\nb", 3, "cannot have one"},
      {"given twice", ".title A\n.title B", 2, "twice"},
      {"margin", ".margin 80", 1, "0 to 79"},
      {"huge margin", ".margin 99999999999999", 1, "0 to 79"},
      {"scheme", ".scheme x", 1, "0 to 18"},
      {"colour", ".colour text pink", 1, "colour such as"},
      {"colour name", ".colour border red", 1, "status|text"},
      {"pack", ".pack maybe", 1, "on or"},
      {"entry quotes", ".entry the", 1, "double quotes"},
      {"entry length", ".entry \"abcdefg\"", 1, "at most 6"},
      {"entries unpacked", ".pack off\n.entry \"ab\"\nx", 0, "packed books"},
  };
  for (const ErrorCase& c : cases) {
    CompileOutcome out = CompileSource(c.source);
    EXPECT_TRUE(out.image.empty()) << c.what;
    bool found = false;
    for (const Diagnostic& d : out.diagnostics) {
      // Any diagnostic may match, as one mistake can bring others with it, but it must be an
      // error: a warning with the same words does not count.
      found =
          found || (!d.warning && d.line == c.line && d.message.find(c.says) != std::string::npos);
    }
    EXPECT_TRUE(found) << c.what << ": "
                       << (out.diagnostics.empty()
                               ? "no diagnostic"
                               : FormatDiagnostic("source", out.diagnostics[0]));
  }
}

TEST(CompileSource, ABookPastTheClassicImageIsWrittenLarge) {
  // An unpacked line of 250 characters is reckoned at 251 bytes, one more than its text. The
  // "stores" case then has one line more than two stores can hold.
  const int linesPerStore = static_cast<int>(StoreSize / 251);
  struct Case {
    const char* what;
    std::string source;
    uint32_t lines, sections;
  } cases[] = {
      {"sections", Repeat(".section\nx\n", 141), 141, 141},
      {"menu entries", Sections(57, "Entry "), 57, 57},
      {"lines", Repeat("x\n", 16801) + ".section A\nx\n.section B\ny\n", 16803, 2},
      {"stores", ".pack off\n" + Repeat(std::string(250, 'x') + "\n", 2 * linesPerStore + 1),
       2 * static_cast<uint32_t>(linesPerStore) + 1, 0},
      {"text past any packing", Repeat(std::string(250, 'x') + "\n", 3200), 3200, 0},
  };
  for (const Case& c : cases) {
    CompileOutcome out = CompileSource(c.source);
    // Going over to the large image is silent: no warning tells the author of it.
    EXPECT_EQ(Messages(out.diagnostics), "") << c.what;
    LargeImageCheck check = CheckLargeImage(out.image);
    ASSERT_EQ(check.kind, LargeImageKind::Valid) << c.what;
    EXPECT_EQ(check.header.lines, c.lines) << c.what;
    EXPECT_EQ(check.header.sections, c.sections) << c.what;
    EXPECT_TRUE(out.stats.large) << c.what;
  }
  // One section fewer, one entry fewer, one line fewer: the classic image.
  for (const std::string& fits :
       {Repeat(".section\nx\n", 140), Sections(56, "Entry "), Repeat("x\n", 16800)}) {
    // The classic image has one fixed size, so the size alone tells the two forms apart.
    EXPECT_EQ(CompileSource(fits).image.size(), ImageSize);
  }
}

// A .level holds for the sections after it until the next .level, so the unnamed section is at
// level 2 like "Deeper" before it. A large image keeps that section as an empty entry in its
// place, which is why "Top" may follow it; in a classic image a named section after an unnamed one
// is an error.
TEST(CompileSource, ALargeBookKeepsEachEntryWholeAtItsLevel) {
  std::string entry(MaxMenuTextLength, 'e');
  std::string source = ".large\n.section " + entry + "\na\n.level 2\n.section Deeper\nb\n" +
                       ".section\nc\n.level 1\n.section Top\nd\n";
  CompileOutcome out = CompileSource(source);
  ASSERT_EQ(Messages(out.diagnostics), "");
  BookLayout book;
  std::string error;
  ASSERT_TRUE(ReadImage(out.image, book, error)) << error;
  EXPECT_EQ(book.menuEntries, (std::vector<std::string>{entry, "Deeper", "", "Top"}));
  EXPECT_EQ(book.menuLevels, (std::vector<uint8_t>{1, 2, 2, 1}));
  EXPECT_EQ(book.sectionStarts, (std::vector<int>{1, 2, 3, 4}));
  // One character more than MaxMenuTextLength, to show that the entry above was exactly at the
  // limit.
  CompileOutcome longer = CompileSource(".large\n.section " + entry + "e\nx\n");
  EXPECT_NE(Messages(longer.diagnostics).find("at most 255 characters"), std::string::npos)
      << Messages(longer.diagnostics);
  EXPECT_NE(Messages(CompileSource(".level 2\n.section A\nx\n.section B\ny\n").diagnostics)
                .find("warning: the menu shows heading levels only in a large image"),
            std::string::npos);
}

// Checks the first diagnostic alone, so a case must not raise another one before the warning it is
// about. The cases sit just past their thresholds: 256 characters, or 33 entries of 24 and 25
// characters where 22 are shown.
TEST(CompileSource, WarningsLeaveTheBookCompiled) {
  const std::vector<ErrorCase> cases = {
      {"long line", std::string(256, 'x'), 1, "first 255"},
      {"long cells", ".cells {x*200}{y*100}", 1, "first 255"},
      {"directive typo", ".titel My book", 1, "not a directive"},
      {"brace in cells", ".cells {Yellow on blue}x", 1, "not markup"},
      {"option", "[X -Q :date]Show it", 1, "no effect"},
      {"one entry", ".section Only\nx", 1, "2 or more"},
      {"three columns", Sections(33, std::string(23, 'e')), 1, "22 characters"},
  };
  for (const ErrorCase& c : cases) {
    CompileOutcome out = CompileSource(c.source);
    EXPECT_FALSE(out.image.empty()) << c.what;
    ASSERT_FALSE(out.diagnostics.empty()) << c.what;
    EXPECT_TRUE(out.diagnostics[0].warning) << c.what;
    EXPECT_EQ(out.diagnostics[0].line, c.line) << c.what;
    EXPECT_NE(out.diagnostics[0].message.find(c.says), std::string::npos)
        << out.diagnostics[0].message;
  }
  // An unknown directive is kept as text, so a misspelt one shows up in the book.
  LoadIntoReader(CompileSource(".titel My book").image);
  EXPECT_EQ(ReaderText(1), ".titel My book");
}

TEST(CompileSource, ReportsTheSizesItPacked) {
  CompileOutcome out = CompileSource(
      Repeat("the reader shows the book and the reader finds the text\n", 50) + ".cells ═══\n");
  ASSERT_FALSE(out.image.empty());
  EXPECT_EQ(out.stats.lines, 51);
  // The sentence has 55 characters and each line counts one byte more, giving 56. The row of cells
  // is a book line but not text, so it is in the 51 and not here.
  EXPECT_EQ(out.stats.textPlainBytes, 50u * 56);
  EXPECT_LT(out.stats.textPackedBytes, out.stats.textPlainBytes);
  EXPECT_GT(out.stats.plainBytes, out.stats.textPlainBytes)
      << "the row of cells counts in the whole";
  // What remains after taking off the text is equal on both sides, so the row of cells costs the
  // same packed or plain.
  EXPECT_EQ(out.stats.plainBytes - out.stats.textPlainBytes,
            out.stats.packedBytes - out.stats.textPackedBytes);
}

}  // namespace
}  // namespace tome

namespace tome {
namespace {

TEST(CompileSource, SubstitutionGivesEachMissingCharacterItsNearestEquivalent) {
  const std::string line = "“Quoted” ‘text’ – a—b…\u2009Ondřej Łódź ǘ Á ™ 林😀";
  CompileOutcome out = CompileSource(line, {.substitute = true});
  ASSERT_FALSE(out.image.empty());
  EXPECT_TRUE(out.diagnostics.empty());
  LoadIntoReader(out.image);
  // A dash or an ellipsis may grow into several characters, and ǘ falls back to ü (\x81) rather
  // than u. The ó of Łódź is in code page 437 and stays. The literal is split after \xa2 because
  // the d that follows is a hex digit.
  EXPECT_EQ(ReaderText(1),
            "\"Quoted\" 'text' - a--b... Ondrej L\xa2"
            "dz \x81 A (TM) ??");
  EXPECT_EQ(out.substitutions.counts,
            (std::array<std::size_t, 3>{9, 5, 2}));  // typography, letters, others
  EXPECT_EQ(SubstitutionReport(out.substitutions),
            "replaced 16 characters that code page 437 lacks: 9 typographic characters (quotes, "
            "dashes, spaces ...) by ASCII, 5 letters by the nearest letter code page 437 has, 2 "
            "others by '?'");

  // Directives and repetitions are substituted too; a control character never is.
  out = CompileSource(".title “Łódź”\n{—*3}\n", {.substitute = true});
  ASSERT_FALSE(out.image.empty());
  LoadIntoReader(out.image);
  EXPECT_EQ(BookTitle(),
            "\"L\xa2"
            "dz\"");
  // The repetition applies to the replacement: three times "--" makes six hyphens.
  EXPECT_EQ(ReaderText(1), "------");
  EXPECT_TRUE(CompileSource("a\x01", {.substitute = true}).image.empty());

  // Without the option each is an error.
  out = CompileSource(line);
  EXPECT_TRUE(out.image.empty());
  // The same 16 characters as above, 9 + 5 + 2, each counted as an error of its own.
  EXPECT_EQ(out.diagnostics.Count(Group::Unencodable), 16u);
}

// Directive names are matched in lower case and followed by a blank, not a tab. A near miss
// compiles as text with one warning.
TEST(CompileSource, LinesThatLookLikeDirectivesAreTold) {
  for (std::string source : {".TITLE My book", ".title\tMy book", ".Section x"}) {
    CompileOutcome out = CompileSource(source);
    ASSERT_FALSE(out.image.empty()) << source;
    ASSERT_EQ(out.diagnostics.size(), 1u) << source;
    EXPECT_NE(out.diagnostics[0].message.find("is not a directive"), std::string::npos)
        << out.diagnostics[0].message;
    LoadIntoReader(out.image);
    // Read without codes, the tab comes out as eight blanks, whatever column it stands in.
    EXPECT_EQ(ReaderText(1, false), source == ".title\tMy book" ? ".title        My book" : source);
  }
}

}  // namespace
}  // namespace tome
