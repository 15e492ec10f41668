// Markdown laid out as book lines: what each construct becomes, which heading
// level makes the sections, where the title comes from, and what is refused.
#include "tomec/markdown.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "book/view_state.h"
#include "support/reader_run.h"
#include "tomec/command_line.h"
#include "tomec/compiled_book.h"
#include "tomec/image_reader.h"

namespace tome {
namespace {

// A newline at the very end adds no empty line, while blank lines in between are kept, so lists
// can be compared with the blank lines the layout makes.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// With an empty name the document has no file to be named after, so no title or info line comes
// from one.
MarkdownOptions Options(int width = 78, std::string name = "") {
  MarkdownOptions options;
  options.width = width;
  options.name = std::move(name);
  return options;
}

// A source line without its anchors and link tags, which the links test looks at.
std::string WithoutLinks(std::string line) {
  // Erases each opening tag through its closing brace and leaves the text between the tags: "{link
  // #set-up}setup{/link}" becomes "setup". An anchor has no closing tag and goes as a whole.
  for (const char* tag : {"{anchor ", "{link "}) {
    for (std::size_t at; (at = line.find(tag)) != std::string::npos;)
      line.erase(at, line.find('}', at) - at + 1);
  }
  // The closing tag is 7 characters long.
  for (std::size_t at; (at = line.find("{/link}")) != std::string::npos;) line.erase(at, 7);
  return line;
}

// The laid-out book source without the settings every Markdown book gets.
std::vector<std::string> Body(const std::string& markdown, int width = 78, bool links = false) {
  MarkdownSource md = MarkdownToSource(markdown, Options(width));
  std::vector<std::string> body;
  for (const std::string& line : Lines(md.source)) {
    // Only the default margin is dropped, so another margin would show up in a comparison, as
    // would titles and headings. All info lines go, whatever they say.
    if (line != ".margin 2" && !line.starts_with(".info"))
      body.push_back(links ? line : WithoutLinks(line));
  }
  return body;
}

// The character is drawn in one column but takes three bytes in UTF-8, so it is appended as a
// string and n counts columns.
std::string Rule(int n) {
  std::string rule;
  for (int i = 0; i < n; ++i) rule += "\u2500";
  return rule;
}

// Every diagnostic is formatted under the same name, doc.md, so expected texts can be written out
// in full, line number included. An empty string means there were none.
std::string Messages(const Diagnostics& diags) {
  std::string all;
  for (const Diagnostic& d : diags) all += FormatDiagnostic("doc.md", d) + "\n";
  return all;
}

// The width comes last and has a default, so only the cases about wrapping or rules need to give
// one.
struct Case {
  const char* what;
  std::string markdown;
  std::vector<std::string> lines;
  int width = 78;
};

TEST(Markdown, EachConstructMakesTheseBookLines) {
  // The default margin of 2 is taken off the width: at 20 the text has 18 columns, exactly "one
  // two three four", and a thematic break is 18 long. A highlight still open at the end of a line
  // is not closed there, and {/b} closes {i} and {u} as well. A table column is its longest cell
  // plus a blank on each side, so "Right" gets a rule of 7.
  const std::vector<Case> cases = {
      {"emphasis, strong, code spans; strikethrough plain",
       "*it* **bold** `code` ~~gone~~ ***both***",
       {"{i}it{/b} {b}bold{/b} {u}code{/b} gone {b}both"}},
      {"wrapping at the width less the margin, a long word whole, hard breaks kept",
       "one two three four five six\nseven abcdefghijklmnopqrstuvwxyz end  \nbreak",
       {"one two three four", "five six seven", "abcdefghijklmnopqrstuvwxyz", "end", "break"},
       20},
      {"nested lists indented, continuation under the text",
       "- a\n  - b is long enough to wrap\n- c",
       {"  \u2022 a", "    - b is long", "      enough to", "      wrap", "  \u2022 c"},
       20},
      {"numbers aligned, task items checked and not",
       "9. nine\n10. ten\n\n- [x] done\n- [ ] open",
       {"   9. nine", "  10. ten", "", "  \u2022 [x] done", "  \u2022 [ ] open"}},
      {"loose list items apart", "- a\n\n- b", {"  \u2022 a", "", "  \u2022 b"}},
      {"a table sized to its cells, aligned by its colons, header bold",
       "| L | Right | C |\n|:--|------:|:-:|\n| a | 1 | mid |",
       {"\u250C\u2500\u2500\u2500\u252C\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u252C\u2500\u2500"
        "\u2500\u2500\u2500\u2510",
        "\u2502 {b}L{/b} \u2502 {b}Right{/b} \u2502  {b}C{/b}  \u2502",
        "\u251C\u2500\u2500\u2500\u253C\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u253C\u2500\u2500"
        "\u2500\u2500\u2500\u2524",
        "\u2502 a \u2502     1 \u2502 mid \u2502",
        "\u2514\u2500\u2500\u2500\u2534\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2534\u2500\u2500"
        "\u2500\u2500\u2500\u2518"}},
      {"code kept exactly and unwrapped but for trailing blanks; a line with ~ loses its "
       "highlight",
       "```\nint x = 1; // a long line that is longer than the width   \n    \n\tcd ~/src\n```",
       {"    {u}int x = 1; // a long line that is longer than the width", "",
        ".text     \tcd ~/src"},
       20},
      {"an empty code block, even one left open at the end, shows nothing",
       "a\n\n```\n```\n\nb\n\n```",
       {"a", "", "b"}},
      {"block quotes behind a bar",
       "> quoted\n>\n> more",
       {"  \u2502 quoted", "  \u2502", "  \u2502 more"}},
      {"lists and quotes inside a quote take no further indent",
       "> - a\n>\n> > b",
       {"  \u2502 \u2022 a", "  \u2502", "  \u2502 \u2502 b"}},
      {"a thematic break across the page", "a\n\n***\n\nb", {"a", "", Rule(18), "", "b"}, 20},
      {"links numbered, the same target once; addresses and anchors as they are",
       "[one](http://a.example) [two](http://b.example) [again](http://a.example) "
       "<http://c.example> [here](#top) ![a logo](logo.png) [d.example](https://d.example/)",
       {"one[1] two[2] again[1] http://c.example here [a logo] d.example", "",
        "[1] http://a.example", "[2] http://b.example"}},
      {"braces doubled; nothing of the tome format is read",
       "{b} .section x\n\n.title y",
       {"{{b} .section x", "", ".text .title y"}},
      {"HTML left out, its text kept",
       "<div align=\"center\">\n<b>Hi</b> there\n</div>\n\nx <kbd>Y</kbd>",
       {"Hi there", "", "x Y"}},
      {"a <pre> block keeps its lines as code does, tags left out and entities decoded",
       "<pre># nsswitch.conf\n\nhosts:  files <b>mdns4</b> &lt;dns&gt; &amp;  \n\tx</pre>\n\nafter",
       {"    {u}# nsswitch.conf", "", "    {u}hosts:  files mdns4 <dns> &", "    {u}\tx", "",
        "after"}},
      {"text around a <pre> in one HTML block runs as a paragraph; a \"<\" that starts no tag "
       "is text in it",
       "<div>\nsee\n<pre>\n  a < b\n</pre>\nthen\n</div>",
       {"see", "", "    {u}  a < b", "", "then"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Body(c.markdown, c.width), c.lines) << c.what;
}

// The text before the first heading gets a section too. The rule under a ## heading is as long as
// the heading on the page, link number included: "Second x[1]" takes 11. The section's entry
// leaves the number out, and the ### heading has no rule.
TEST(Markdown, HeadingsStartSectionsWhoseEntriesAreTheHeadings) {
  std::string md = "intro\n\n## First\n\ntext\n\n### Deeper\n\n## Second [x](http://x.example)\n";
  EXPECT_EQ(Body(md),
            (std::vector<std::string>{
                ".section Introduction", "intro", "", ".section First", "{~}{b}First", Rule(5), "",
                "text", "", ".section Deeper", "{~}{b}Deeper", "", ".section Second x",
                "{~}{b}Second x{/b}[1]", Rule(11), "", "[1] http://x.example"}));
}

TEST(Markdown, LinksAreNumberedPerSection) {
  std::string md =
      "## A\n\n[a](http://a.example) [b](http://b.example)\n\n## B\n\n[c](http://c.example)\n";
  // The comparison further down needs this same body, so it is laid out once and kept.
  std::vector<std::string> body = Body(md);
  std::vector<std::string> notes;
  for (const std::string& line : body) {
    if (line.starts_with("[")) notes.push_back(line);
  }
  EXPECT_EQ(notes, (std::vector<std::string>{"[1] http://a.example", "[2] http://b.example",
                                             "[1] http://c.example"}));
  // Ten or more: the numbers right-aligned.
  std::string many;
  // Ten different addresses, so that the last number has two digits and the one before it must be
  // padded by a blank.
  for (int i = 1; i <= 10; ++i)
    many += "[" + std::to_string(i) + "](http://" + std::to_string(i) + ".example) ";
  std::vector<std::string> lines = Body(many);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{" [9] http://9.example", "[10] http://10.example"}));

  // The first section's notes come before the second section starts.
  auto second = std::find(body.begin(), body.end(), ".section B");
  // The list of notes above fixes their order but not where they stand among the sections, which
  // this compares.
  auto note = std::find(body.begin(), body.end(), "[2] http://b.example");
  EXPECT_LT(note, second);
}

// What the reader finds in a compiled book, with the compiler's messages. A section count of -1
// means that nothing was compiled, which differs from 0, a book without sections.
struct Outline {
  std::vector<std::string> entries;
  int sections;
  std::string messages;
};

// Loads the book into the reader, whose state is global: after this call BookTitle() and
// SectionStarts() answer for this document until another is loaded. Tests rely on that, so the
// order of calls matters.
Outline OutlineOf(const std::string& md) {
  CompileOutcome c = CompileMarkdown(md, {});
  if (c.image.empty()) return {{}, -1, Messages(c.diagnostics)};
  // Has to come before the counts and entries below are read, as they come from the loaded book.
  LoadIntoReader(c.image);
  Outline o{{}, SectionCount(), Messages(c.diagnostics)};
  // The reader numbers its menu entries from 1, whereas the vector they go into starts at 0.
  for (int i = 1; i <= MenuEntryCount(); ++i) o.entries.emplace_back(MenuEntries(i));
  return o;
}

std::string Headings(int count, const std::string& marks, const std::string& name) {
  std::string md;
  for (int i = 1; i <= count; ++i) md += marks + " " + name + std::to_string(i) + "\n\ntext\n\n";
  return md;
}

TEST(Markdown, TheDeepestLevelThatFitsTheMenuMakesTheSections) {
  // 10 + 40 fit the 56 entries: both levels are sections.
  std::string fits;
  for (int i = 1; i <= 10; ++i)
    fits += "## Part" + std::to_string(i) + "\n\n" + Headings(4, "###", "Sub");
  Outline o = OutlineOf(fits);
  // Stops here if the count is off, since the entries are indexed next.
  ASSERT_EQ(o.entries.size(), 50u) << o.messages;
  EXPECT_EQ(o.entries[0], "Part1");
  EXPECT_EQ(o.entries[1], "Sub1");

  // 10 + 60 do not: only the upper level is, the deeper headings are bold lines.
  std::string deep;
  for (int i = 1; i <= 10; ++i)
    deep += "## Part" + std::to_string(i) + "\n\n" + Headings(6, "###", "Sub");
  o = OutlineOf(deep);
  EXPECT_EQ(o.entries.size(), 10u) << o.messages;
  EXPECT_EQ(o.sections, 10);
  // The first four lines are the section's directive, its heading, the rule and a blank, so the
  // first deeper heading is at index 4.
  EXPECT_NE(Body(deep)[4].find("{b}Sub1"), std::string::npos);

  // 150 at the top: 56 entries, sections without entries up to 140, then lines.
  o = OutlineOf(Headings(150, "##", "H"));
  EXPECT_EQ(o.entries.size(), 56u);
  EXPECT_EQ(o.sections, 140);
  EXPECT_NE(o.messages.find("doc.md:225: warning: the contents menu holds 56 entries and this "
                            "document has 150 headings of level 2"),
            std::string::npos)
      << o.messages;

  // A heading without text names no section.
  o = OutlineOf("## A\n\na\n\n##\n\nb\n\n## B\n\nc\n");
  EXPECT_EQ(o.entries, (std::vector<std::string>{"A", "B"})) << o.messages;

  // A single heading makes no menu.
  o = OutlineOf("## Only\n\ntext\n");
  EXPECT_EQ(o.sections, 0);
  EXPECT_EQ(o.messages, "");
}

TEST(Markdown, TextBeforeTheFirstHeadingIsASectionOfItsOwn) {
  // The introduction is laid out like any other section: its notes come first, then its links, and
  // both count from 1 again in the next one. In the last case all that precedes the first heading
  // shows nothing on the page, and an empty section would only add a useless entry.
  const std::vector<Case> cases = {
      {"its entry the title, or Introduction; its links and notes listed at its end",
       "intro [i](http://i.example)[^n]\n\n## A\n\n[a](http://a.example)\n\n## B\n\nb\n\n"
       "[^n]: N\n",
       {".section Introduction",
        "intro i[1][^1]",
        "",
        "[^1] N",
        "",
        "[1] http://i.example",
        "",
        ".section A",
        "{~}{b}A",
        Rule(1),
        "",
        "a[1]",
        "",
        "[1] http://a.example",
        "",
        ".section B",
        "{~}{b}B",
        Rule(1),
        "",
        "b"}},
      {"none for a document that starts with a heading",
       "## A\n\na\n\n## B\n\nb\n",
       {".section A", "{~}{b}A", Rule(1), "", "a", "", ".section B", "{~}{b}B", Rule(1), "", "b"}},
      {"none for what shows nothing: a comment, a note's text, front matter",
       "---\nlayout: x\n---\n<!-- c -->\n\n[^n]: N\n\n## A\n\na[^n]\n\n## B\n\nb\n",
       {".section A", "{~}{b}A", Rule(1), "", "a[^1]", "", "[^1] N", "", ".section B", "{~}{b}B",
        Rule(1), "", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Body(c.markdown, c.width), c.lines) << c.what;

  struct IntroCase {
    const char* what;
    std::string markdown;
    std::vector<std::string> entries;
  };
  // All of these are compiled under the file name README.md, so the case that expects
  // "Introduction" also shows that a name taken from the file does not reach this entry.
  const std::vector<IntroCase> outlines = {
      {"under the only # heading: named after it, the title's lines in it",
       "# Manual\n\nintro\n\n## A\n\na\n\n## B\n\nb\n",
       {"Manual", "A", "B"}},
      {"named after the front matter's title",
       "---\ntitle: Garden notes\n---\nintro\n\n## A\n\na\n\n## B\n\nb\n",
       {"Garden notes", "A", "B"}},
      {"named Introduction when the title is only the file's name",
       "intro\n\n## A\n\na\n\n## B\n\nb\n",
       {"Introduction", "A", "B"}},
      {"with one heading after it, a menu of two",
       "intro\n\n## Only\n\nx\n",
       {"Introduction", "Only"}},
      {"without a heading after it, no sections", "# Manual\n\nintro\n", {}},
  };
  for (const IntroCase& c : outlines) {
    CompileOutcome out = CompileMarkdown(c.markdown, Options(78, "README.md"));
    ASSERT_FALSE(out.image.empty()) << c.what << "\n" << Messages(out.diagnostics);
    LoadIntoReader(out.image);
    std::vector<std::string> entries;
    for (int i = 1; i <= MenuEntryCount(); ++i) entries.emplace_back(MenuEntries(i));
    EXPECT_EQ(entries, c.entries) << c.what;
    EXPECT_EQ(SectionCount(), static_cast<int>(c.entries.size())) << c.what;
    // Two of the facts checked here need a section to exist; the last case has none, so its first
    // start is not asked for. Where there are sections, the first begins on the book's first line,
    // so no text stands outside them.
    if (SectionCount() > 0) {
      EXPECT_EQ(SectionStarts(1), 1) << c.what;
    }
  }

  // Its entry counts among the 56, and is cut as the menu's columns need.
  Outline o = OutlineOf("---\ntitle: A title much longer than twenty-two\n---\nintro\n\n" +
                        Headings(56, "##", "H"));
  ASSERT_EQ(o.entries.size(), 56u) << o.messages;
  EXPECT_EQ(o.entries[0], "A title much longer...");
  EXPECT_EQ(o.entries[55], "H55");
  EXPECT_EQ(o.sections, 57);
  EXPECT_NE(o.messages.find("doc.md:2: warning: the menu entry 'A title much longer than "
                            "twenty-two' is cut to 22 characters, as a menu of 33 entries or "
                            "more has three columns: 'A title much longer...'"),
            std::string::npos)
      << o.messages;
  EXPECT_NE(o.messages.find("warning: the contents menu holds 56 entries and this document has "
                            "56 headings of level 2"),
            std::string::npos)
      << o.messages;
}

TEST(Markdown, TheTopRowNamesTheSectionPastThe56thEntry) {
  // 70 headings leave 14 sections past the menu's 56 entries, so the top row cannot take their
  // names from the menu.
  CompileOutcome c = CompileMarkdown(Headings(70, "##", "Part "), {});
  ASSERT_FALSE(c.image.empty()) << Messages(c.diagnostics);
  BookLayout book;
  std::string error;
  ASSERT_TRUE(ReadImage(c.image, book, error)) << error;
  ASSERT_EQ(book.menuEntries.size(), 56u);
  ReaderRun run(book);
  // The menu opens at start: Enter reads its first section, each "+" the next.
  std::vector<KeyEvent> keys = {Key(13)};
  // Enter opens section 1 and each of the 55 keys moves one on, which ends at section 56, the last
  // with an entry. Four more then reach section 60.
  keys.insert(keys.end(), 55, Key('+'));
  run.Keys(keys);
  // This check stands between the two batches of keys, so it sees the top row at section 56. The
  // blank after the number keeps a longer number from matching.
  run.Then([&] { EXPECT_NE(run.RowText(1).find("\x15-Part 56 "), std::string::npos); });
  run.Keys(std::vector<KeyEvent>(4, Key('+')));
  run.Run();
  // The vector counts from 0, so index 59 is the start of the 60th section.
  EXPECT_EQ(TopLine, book.sectionStarts[59]);
  std::string row = run.RowText(1);
  EXPECT_NE(row.find("\x15-Part 60 "), std::string::npos) << row;
  // Guards against a top row that goes on showing the last name the menu has.
  EXPECT_EQ(row.find("Part 56"), std::string::npos) << row;
}

TEST(Markdown, EntriesAreCutAtAWordWithAWarningEach) {
  // The dots count towards the 40 characters: "A heading that goes on and on beyond..." is 39
  // long, and with "forty" it would be 45.
  Outline o =
      OutlineOf("## A heading that goes on and on beyond forty characters\n\nx\n\n## Short\n\ny\n");
  ASSERT_EQ(o.entries.size(), 2u);
  EXPECT_EQ(o.entries[0], "A heading that goes on and on beyond...");
  EXPECT_EQ(o.messages,
            "doc.md:1: warning: the menu entry 'A heading that goes on and on beyond forty "
            "characters' is cut to 40 characters: 'A heading that goes on and on beyond...'\n");

  // Three columns show 22 characters of each: every longer entry is cut, once.
  std::string md = Headings(32, "##", "Entry ") + "## Twenty-three characters\n\nx\n\n" +
                   "## A heading that goes on and on beyond forty characters\n\ny\n";
  o = OutlineOf(md);
  ASSERT_EQ(o.entries.size(), 34u) << o.messages;
  EXPECT_EQ(o.entries[0], "Entry 1");
  EXPECT_EQ(o.entries[32], "Twenty-three...");
  EXPECT_EQ(o.entries[33], "A heading that goes...");
  EXPECT_EQ(
      o.messages,
      "doc.md:129: warning: the menu entry 'Twenty-three characters' is cut to 22 characters, "
      "as a menu of 33 entries or more has three columns: 'Twenty-three...'\n"
      "doc.md:133: warning: the menu entry 'A heading that goes on and on beyond forty "
      "characters' is cut to 22 characters, as a menu of 33 entries or more has three "
      "columns: 'A heading that goes...'\n");
}

TEST(Markdown, TitleComesFromFrontMatterOrTheOnlyTopHeading) {
  struct TitleCase {
    const char* what;
    std::string markdown;
    std::string title;
    int sections;
  };
  // A # heading names the book only when it is the first heading, the only one of its level, and
  // the front matter gives no title. The section counts include the introduction: "Manual", A and
  // B make 3. Unlike a menu entry, a title is cut at exactly 30 characters, even inside a word,
  // and without dots.
  const std::vector<TitleCase> cases = {
      {"the first heading, the only # one", "# Manual\n\nintro\n\n## A\n\na\n\n## B\n\nb\n",
       "Manual", 3},
      {"two # headings: no title, both sections", "# One\n\na\n\n# Two\n\nb\n", "", 2},
      {"a # heading after the first heading is no title",
       "## Zero\n\nz\n\n# One\n\na\n\n## Two\n\nb\n", "", 3},
      {"front matter wins; the # heading is then a section",
       "---\ntitle: \"From: front\"\n---\n# One\n\na\n\n## Two\n\nb\n", "From: front", 2},
      {"a # heading that repeats the front matter's title is no section either",
       "---\ntitle: One\n---\n# One\n\na\n\n## Two\n\nb\n\n## Three\n\nc\n", "One", 3},
      {"cut to 30 characters", "# A title much longer than thirty characters\n\nx\n",
       "A title much longer than thirt", 0},
  };
  for (const TitleCase& c : cases) {
    Outline o = OutlineOf(c.markdown);
    // A book that failed to compile gives -1 here and would leave the previous case's book in the
    // reader, so the checks below must not run.
    ASSERT_GE(o.sections, 0) << c.what << "\n" << o.messages;
    EXPECT_EQ(std::string(BookTitle()), c.title) << c.what;
    EXPECT_EQ(o.sections, c.sections) << c.what;
  }
  // The title heading starts no section of its own: the text under it is the
  // introduction's, which the title names.
  Outline o = OutlineOf(cases[0].markdown);
  EXPECT_EQ(o.entries, (std::vector<std::string>{"Manual", "A", "B"}));
  EXPECT_EQ(SectionStarts(1), 1);
  EXPECT_EQ(SectionStarts(2), 6) << "the title, its rule, a blank, intro, a blank";
  EXPECT_NE(OutlineOf(cases[5].markdown).messages.find("doc.md:1: warning: the title"),
            std::string::npos);
}

TEST(Markdown, FrontMatterSetsTheBooksSettings) {
  // Covers both ways to write a list. An empty string in one gives a bare .info line, a comma
  // inside quotes does not split an item, and a quote that is never closed stays in the text. At
  // width 30 with a margin of 4 there are 26 columns, so five words (24 columns) fit and a sixth
  // would need 29.
  std::string md =
      "---\n"
      "title: Notes\n"
      "margin: 4\n"
      "scheme: 3\n"
      "layout: post\n"
      "info:\n"
      "  - First info line\n"
      "  - \"\"\n"
      "headings: [Notes, 'Choose, or not', \"open]\n"
      "---\n"
      "word word word word word word word word\n";
  // Looks at the source itself and not at Body(), which would drop the info lines that this test
  // is about.
  MarkdownSource src = MarkdownToSource(md, Options(30));
  EXPECT_EQ(Lines(src.source), (std::vector<std::string>{
                                   ".margin 4", ".scheme 3", ".info First info line", ".info",
                                   ".heading Notes", ".heading Choose, or not", ".heading \"open",
                                   ".title Notes", "word word word word word", "word word word"}));
  EXPECT_EQ(Messages(src.diagnostics),
            "doc.md:5: warning: front matter that a book has no use for is left out: layout\n");

  // Limits are the directives' own, on the front matter's line.
  CompileOutcome c = CompileMarkdown("---\nmargin: 99\n---\ntext\n", {});
  EXPECT_TRUE(c.image.empty());
  EXPECT_EQ(Messages(c.diagnostics), "doc.md:2: error: expected a number from 0 to 79, not '99'\n");
}

TEST(Markdown, CharactersOutsideCodePage437AreReplacedAndCountedOnce) {
  // Seven characters lack a place in code page 437: four of typography, two letters and the emoji.
  // The accented e and o are in it, so they are converted to their bytes and not counted.
  CompileOutcome c = CompileMarkdown("## “Quotes” — and café\n\nŁódź… 😀\n", {});
  ASSERT_FALSE(c.image.empty()) << Messages(c.diagnostics);
  EXPECT_EQ(Messages(c.diagnostics),
            "doc.md: warning: 7 characters that code page 437 lacks were replaced: 4 typography "
            "(“ ” — …), 2 letters (Ł ź), 1 as '?' (😀)\n");
  LoadIntoReader(c.image);
  EXPECT_EQ(ReaderText(1, false), "\"Quotes\" -- and caf\x82");
  // The literal is split because a hex escape takes every hex digit that follows: joined, the d
  // would be read as part of \xA2.
  EXPECT_EQ(ReaderText(3, false),
            "L\xA2"
            "dz... ?");
}

TEST(Markdown, ABookPastTheClassicImageGetsEveryHeadingAtItsLevel) {
  // Past the classic image's lines, its menu's 56 entries and its 22 characters.
  auto manual = [](int codeLines) {
    std::string md = "# Manual\n\nIntroduction.\n\n";
    for (int i = 1; i <= 60; ++i) {
      md += "## Chapter " + std::to_string(i) + " with a name longer than a column holds\n\n";
      md += "### Part " + std::to_string(i) + ".1\n\n";
      for (int k = 0; k < codeLines; ++k) md += "    code " + std::to_string(k) + "\n";
      md += "\n";
    }
    return md;
  };
  CompileOutcome c = CompileMarkdown(manual(300), {});
  ASSERT_EQ(Messages(c.diagnostics), "");
  BookLayout book;
  std::string error;
  ASSERT_TRUE(ReadImage(c.image, book, error)) << error;
  // One introduction, 60 chapters and 60 parts. Chapter n is at index 2n - 1 and its part at 2n,
  // so chapter 60 and its part are at 119 and 120.
  ASSERT_EQ(book.menuEntries.size(), 121u);  // the introduction, then every heading
  EXPECT_EQ(book.menuEntries[0], "Manual");
  EXPECT_EQ(book.menuEntries[119], "Chapter 60 with a name longer than a column holds");
  EXPECT_EQ(book.menuEntries[120], "Part 60.1");
  EXPECT_EQ(book.menuLevels[119], 1);
  EXPECT_EQ(book.menuLevels[120], 2);
  EXPECT_EQ(book.title, "Manual");
  // With less code the classic image holds it, and keeps today's choice: the
  // 56 entries of the top level; asked for a large image, every heading.
  ASSERT_TRUE(ReadImage(CompileMarkdown(manual(3), {}).image, book, error)) << error;
  EXPECT_EQ(book.menuEntries.size(), 56u);
  // Back in the classic menu, three columns again limit an entry to 22 characters.
  EXPECT_EQ(book.menuEntries[1], "Chapter 1 with a...");
  MarkdownOptions forced;
  forced.large = true;
  CompileOutcome asked = CompileMarkdown(manual(3), forced);
  EXPECT_TRUE(asked.stats.large);
  ASSERT_TRUE(ReadImage(asked.image, book, error)) << error;
  EXPECT_EQ(book.menuEntries.size(), 121u);

  // Few lines, but more text than the classic stores take, however packed:
  // found when compiled, and laid out again.
  std::string dense = "## One\n\n";
  // A fixed seed gives the same letters on every run, and letters this random hardly pack. 2,500
  // lines of 70 make 175,000 of them.
  uint32_t state = 7;
  for (int line = 0; line < 2500; ++line) {
    std::string words;
    for (int i = 0; i < 70; ++i) {
      // The multiplication wraps at 32 bits, which is well defined for an unsigned type. The
      // letter comes from the upper bits, as the low bits of such a generator repeat quickly.
      state = state * 1103515245u + 12345u;
      words += static_cast<char>('a' + (state >> 16) % 26);
    }
    // Two blanks before the newline make a hard break, and 70 letters fit the page, so every
    // source line stays one line of the book.
    dense += words + "  \n";
    if (line == 1200) dense += "\n### Two\n\n";
  }
  CompileOutcome large = CompileMarkdown(dense, {});
  // No message at all is expected, so a first attempt at the classic layout must not leave its
  // warnings in the result.
  ASSERT_EQ(Messages(large.diagnostics), "");
  ASSERT_TRUE(ReadImage(large.image, book, error)) << error;
  EXPECT_TRUE(large.stats.large);
  EXPECT_EQ(book.menuEntries, (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(book.menuLevels, (std::vector<uint8_t>{1, 2}));
}

TEST(Markdown, DeepNestingIsReadFlatWithoutExhaustingTheStack) {
  // Quotes nest blocks and asterisks nest inlines, so both kinds of recursion are driven far past
  // the 48 levels that are followed. The text must still come out, flat, with a warning and not an
  // error.
  for (const std::string& md :
       {std::string(100000, '>') + " deep\n",
        std::string(50000, '*') + "deep" + std::string(50000, '*') + "\n"}) {
    CompileOutcome c = CompileMarkdown(md, {});
    ASSERT_FALSE(c.image.empty()) << Messages(c.diagnostics);
    EXPECT_NE(Messages(c.diagnostics)
                  .find("doc.md:1: warning: Markdown nested deeper than 48 levels is shown as "
                        "plain text from here on"),
              std::string::npos);
    LoadIntoReader(c.image);
    EXPECT_NE(ReaderText(HeaderLineCount(), false).find("deep"), std::string::npos);
  }
}

TEST(Markdown, HtmlIsLeftOutWithOneWarning) {
  MarkdownSource src =
      MarkdownToSource("a\n\n<p>\nHi <!-- no -->\n</p>\n\nb <br> c <i>d</i>\n", {});
  // The block from <p> to </p> counts as one piece, the comment inside it included; <br>, <i> and
  // </i> make it 4. The <br> still breaks the line, so "b" and "c d" come out apart.
  EXPECT_EQ(Body("a\n\n<p>\nHi <!-- no -->\n</p>\n\nb <br> c <i>d</i>\n"),
            (std::vector<std::string>{"a", "", "Hi", "", "b", "c d"}));
  EXPECT_EQ(Messages(src.diagnostics),
            "doc.md:3: warning: 4 pieces of HTML are left out, keeping the text inside\n");
}

TEST(Markdown, FootnotesAreNumberedPerSectionAndShownAtItsEnd) {
  // Notes are numbered by their first reference in the section, not by where they are defined: m
  // is defined first but gets 2. A note's own references continue the same count, and one that
  // refers to itself keeps its number and is shown once. A reference in a heading lengthens the
  // rule: "H[^1]" takes 5.
  const std::vector<Case> cases = {
      {"a note once however often it is referred to; unknown labels and unused notes as text",
       "a[^n] b[^m] c[^n] d[^none]\n\n[^m]: M\n[^n]: N *it*\n[^unused]: U\n",
       {"a[^1] b[^2] c[^1] d[^none]", "", "[^1] N {i}it", "[^2] M"}},
      {"notes before the links; a note's links and notes are the section's",
       "x[^a] [y](http://y.example)\n\n[^a]: see [z](http://z.example)[^b]\n[^b]: B\n",
       {"x[^1] y[1]", "", "[^1] see z[2][^2]", "[^2] B", "", "[1] http://y.example",
        "[2] http://z.example"}},
      {"each section numbers its own from 1; a note both refer to is in both",
       "## A\n\np[^p] q[^q]\n\n## B\n\nq[^q]\n\n[^p]: P\n[^q]: Q\n",
       {".section A", "{~}{b}A", Rule(1), "", "p[^1] q[^2]", "", "[^1] P", "[^2] Q", "",
        ".section B", "{~}{b}B", Rule(1), "", "q[^1]", "", "[^1] Q"}},
      {"a note of several blocks: its blocks under its text, blank lines between notes",
       "a[^1] b[^2]\n\n[^1]: one\n\n    - item\n\n[^2]: two\n",
       {"a[^1] b[^2]", "", "[^1] one", "", "     \u2022 item", "", "[^2] two"}},
      {"a note that refers to itself ends",
       "a[^s]\n\n[^s]: again[^s]\n",
       {"a[^1]", "", "[^1] again[^1]"}},
      {"a note in a heading is not in its menu entry",
       "## H[^h]\n\nx\n\n## I\n\n[^h]: note\n",
       {".section H", "{~}{b}H{/b}[^1]", Rule(5), "", "x", "", "[^1] note", "", ".section I",
        "{~}{b}I", Rule(1)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Body(c.markdown, c.width), c.lines) << c.what;

  // Ten notes or more: the numbers right-aligned, counting the notes' own notes.
  std::string md, notes;
  for (int i = 1; i <= 9; ++i) {
    md += "w[^" + std::to_string(i) + "] ";
    // The ninth note refers to a tenth that the text itself never mentions. Only by counting it
    // does the list reach two digits, so the padding before 8 and 9 shows that the width is
    // settled after the notes' own notes are found.
    notes += "[^" + std::to_string(i) + "]: n" + std::to_string(i) + (i == 9 ? "[^x]" : "") + "\n";
  }
  std::vector<std::string> lines = Body(md + "\n\n" + notes + "[^x]: last\n");
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{" [^8] n8", " [^9] n9[^10]", "[^10] last"}));
}

// Messages are empty unless a case gives them, so the other cases also require that the compiler
// reports nothing.
struct NamedCase {
  const char* what;
  std::string name;
  std::string markdown;
  std::string title;
  std::vector<std::string> info;
  std::string messages = "";
};

TEST(Markdown, AnUntitledDocumentIsNamedByItsFileAndInfoLinesHaveDefaults) {
  const std::string made = "made by tomec from Markdown";
  const std::string sections = "## A\n\na\n\n## B\n\nb\n";
  // The default info lines are the full title, a blank, the file's name and the line about tomec;
  // without a name or title only the last remains. In the damaged name the byte \xFF is not UTF-8
  // and becomes "?", while \xC5\x81 is a letter that becomes "L", and only that letter is counted
  // in the warning. The front matter's list replaces the defaults entirely, even when it is empty.
  const std::vector<NamedCase> cases = {
      {"the name without its extension",
       "README.md",
       sections,
       "README",
       {"README", "", "README.md", made}},
      {"folders left out, only the last extension",
       "docs/guide.v2.markdown",
       "text\n",
       "guide.v2",
       {"guide.v2", "", "guide.v2.markdown", made}},
      {"a name that is all extension stays whole",
       "/tmp/.notes",
       "text\n",
       ".notes",
       {".notes", "", ".notes", made}},
      {"what is not UTF-8 or code page 437 is replaced",
       "bad\xFF\xC5\x81.md",
       "text\n",
       "bad?L",
       {"bad?L", "", "bad?L.md", made},
       "doc.md: warning: 1 character that code page 437 lacks was replaced: 1 letters (\u0141)\n"},
      {"the title cut to 30 characters with a warning; the info lines cut to 58 at a word",
       "A file name much longer than thirty characters, and sixty too.md",
       "text\n",
       "A file name much longer than t",
       {"A file name much longer than thirty characters, and...", "",
        "A file name much longer than thirty characters, and...", made},
       "doc.md: warning: the title 'A file name much longer than thirty characters, and sixty too' "
       "is cut to 30 characters: 'A file name much longer than t'\n"},
      {"the only # heading names it, not the file",
       "README.md",
       "# Gizmo\n\n" + sections,
       "Gizmo",
       {"Gizmo", "", "README.md", made}},
      {"the front matter's title names it",
       "README.md",
       "---\ntitle: Notes\n---\ntext\n",
       "Notes",
       {"Notes", "", "README.md", made}},
      {"the front matter's info lines replace the defaults",
       "README.md",
       "---\ninfo: [Mine, \"\"]\n---\ntext\n",
       "README",
       {"Mine", ""}},
      {"an empty info list leaves the info screen empty",
       "README.md",
       "---\ninfo: []\n---\nx\n",
       "README",
       {}},
      {"no name and no title", "", sections, "", {made}},
  };
  for (const NamedCase& c : cases) {
    // The name is passed as given, folders included; the cases expect only its last part in the
    // book.
    CompileOutcome out = CompileMarkdown(c.markdown, Options(78, c.name));
    ASSERT_FALSE(out.image.empty()) << c.what << "\n" << Messages(out.diagnostics);
    LoadIntoReader(out.image);
    EXPECT_EQ(std::string(BookTitle()), c.title) << c.what;
    BookLayout book;
    std::string error;
    ASSERT_TRUE(ReadImage(out.image, book, error)) << c.what << ": " << error;
    // The info lines are compared as read from the image, so this covers the whole way from the
    // option to the compiled book.
    EXPECT_EQ(book.infoLines, c.info) << c.what;
    EXPECT_EQ(Messages(out.diagnostics), c.messages) << c.what;
  }
  // A title from the file name heads the menu too, and adds no line to the page.
  std::vector<std::string> source = Lines(MarkdownToSource(sections, Options(78, "x.md")).source);
  EXPECT_EQ(std::vector<std::string>(source.begin(), source.begin() + 4),
            (std::vector<std::string>{".margin 2", ".title x", ".heading x", ".info x"}));
  EXPECT_EQ(OutlineOf(sections).entries, (std::vector<std::string>{"A", "B"}));
  // The menu's heading shows more of a long title, cut at a word to 40.
  source = Lines(MarkdownToSource("# A title much longer than the thirty of the top row\n\nx\n",
                                  Options(78, "x.md"))
                     .source);
  EXPECT_NE(
      std::find(source.begin(), source.end(), ".heading A title much longer than the thirty..."),
      source.end());
}

TEST(Markdown, ABookToBeShownAtOnceIsNotPacked) {
  const std::string markdown =
      "# Notes\n\n" + Repeat("The same words of prose, over and over.\n", 80);
  MarkdownOptions shown = Options();
  // Turning packing off must leave the stored size equal to the plain size, with nothing saved or
  // added.
  shown.packed = false;
  CompileOutcome unpacked = CompileMarkdown(markdown, shown);
  CompileOutcome packed = CompileMarkdown(markdown, Options());
  ASSERT_FALSE(unpacked.image.empty());
  ASSERT_FALSE(packed.image.empty());
  EXPECT_EQ(unpacked.stats.packedBytes, unpacked.stats.plainBytes);
  EXPECT_LT(packed.stats.packedBytes, packed.stats.plainBytes / 2);
}

TEST(Markdown, TomecTakesMarkdownByNameOrOption) {
  std::string dir = ::testing::TempDir();
  // The .txt name does not count as Markdown, so only the option can make tomec read it as such.
  std::string md = dir + "/notes.txt";
  std::FILE* f = std::fopen(md.c_str(), "w");
  std::fputs("## One\n\n*a*\n\n## Two\n\nb\n", f);
  std::fclose(f);
  std::string image = dir + "/notes.img";
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  // This run must succeed before the rest makes sense, as the image it writes is read back below.
  ASSERT_EQ(RunTomec({md, "--markdown", "--width", "40", "--image-only", "-o", image}, out, err),
            0);
  std::string bytes = ReadFile(image);
  LoadIntoReader(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_EQ(MenuEntryCount(), 2);
  // The remaining runs are wrong uses of the command line and give 2, unlike the 1 for a source
  // that is refused: a width of 19, a width for a source that is not Markdown, and --markdown
  // together with --bind.
  EXPECT_EQ(RunTomec({md, "--markdown", "--width", "19", "-o", image}, out, err), 2);
  EXPECT_EQ(RunTomec({md, "--width", "40", "-o", image}, out, err), 2) << "not Markdown";
  EXPECT_EQ(RunTomec({"--bind", image, "--markdown", "-o", image}, out, err), 2);
  std::fclose(out);
  std::fclose(err);
  EXPECT_TRUE(IsMarkdownName("README.md"));
  EXPECT_TRUE(IsMarkdownName("notes.markdown"));
  // The ending only counts after a dot, so a file called just "md" is not Markdown.
  EXPECT_FALSE(IsMarkdownName("md"));
  EXPECT_FALSE(IsMarkdownName("notes.txt"));
}

}  // namespace
}  // namespace tome

namespace tome {
namespace {

TEST(Markdown, LinksToHeadingsAndNotesLeadThereAndAddressesAreKept) {
  // Two headings with the same text check that their anchors stay apart: the first is set-up, the
  // second set-up-1, and the link leads to the first. The relative address is numbered and listed
  // but gets no link tag, while the full address is a link both in the text and in the list.
  const std::string md =
      "# Guide\n\nSee [setup](#set-up), [site](https://example.org/) or [a](rel.md) [^n].\n\n"
      "# Set up\n\nRun it.\n\n# Set up\n\nAgain.\n\n[^n]: A note.\n";
  // Passes true to keep the tags that the other tests strip. The note's anchor and the link to it
  // must agree, here on ^1-1, or the link would lead nowhere.
  EXPECT_EQ(Body(md, 78, true),
            (std::vector<std::string>{
                ".section Guide",
                "{anchor guide}{~}{b}Guide",
                Rule(5),
                "",
                "See {link #set-up}setup{/link}, {link https://example.org/}site{/link}[1] or "
                "a[2] {link #^1-1}[^1]{/link}.",
                "",
                "{anchor ^1-1}[^1] A note.",
                "",
                "[1] {link https://example.org/}https://example.org/{/link}",
                "[2] rel.md",
                "",
                ".section Set up",
                "{anchor set-up}{~}{b}Set up",
                Rule(6),
                "",
                "Run it.",
                "",
                ".section Set up",
                "{anchor set-up-1}{~}{b}Set up",
                Rule(6),
                "",
                "Again.",
            }));
  CompileOutcome c = CompileMarkdown(md, {});
  ASSERT_FALSE(c.image.empty());
  // The tags in the source have to reach the compiled book as link data, which the comparison of
  // lines above cannot show.
  EXPECT_FALSE(c.links.empty());
  EXPECT_TRUE(CompileMarkdown("# Plain\n\nNo links.\n", {}).links.empty());
}

}  // namespace
}  // namespace tome
