// Markdown that would cost the parser memory or time out of proportion is
// refused before parsing, with the reason and the line; documents near each
// bound are taken as before.
#include <cmark-gfm.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tomec/command_line.h"
#include "tomec/markdown.h"
#include "tomec/markdown_limits.h"

namespace tome {
namespace {

// Reserves the whole length first, as some cases build strings of megabytes.
std::string Repeat(std::string_view unit, std::size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

// Two cells give "|a|a|"; with "-" as the cell the same call makes the delimiter row that turns
// the row above it into a table's header.
std::string TableRow(std::size_t cells, std::string_view cell = "a") {
  return "|" + Repeat(std::string(cell) + "|", cells) + "\n";
}

// Each error as "line: message".
std::vector<std::string> Errors(const Diagnostics& diagnostics) {
  std::vector<std::string> errors;
  // Warnings are passed over, so the tests that expect an empty list still allow them.
  for (const Diagnostic& d : diagnostics) {
    if (!d.warning) errors.push_back(std::to_string(d.line) + ": " + d.message);
  }
  return errors;
}

// Only lays the Markdown out as book source and never compiles it, so what it returns comes from
// the Markdown stage alone.
std::vector<std::string> Errors(const std::string& markdown, const MarkdownLimits& limits = {}) {
  MarkdownOptions options;
  options.limits = limits;
  return Errors(MarkdownToSource(markdown, options).diagnostics);
}

// The line is the one the error must name, which for piled-up input is where the bound is passed
// and not where the construct starts.
struct Refused {
  const char* what;
  std::string markdown;
  int line;
  std::string says;  // how the message begins
};

TEST(MarkdownBounds, WhatWouldOverwhelmTheParserIsRefusedOnItsLine) {
  const std::string reference = "[Big]: /" + std::string(64 << 10, 'a') + "\n\n";
  // The number is taken from the default limits, so the expected text follows a change of the
  // bound. The input sizes and line numbers below do not, and need working out again.
  const std::string tooMany = "the Markdown up to here makes more than " +
                              std::to_string(MarkdownLimits{}.pieces) +
                              " pieces for the parser to hold, most of them from ";
  // Small inputs can be costly in different ways. The 3,000 rows of a single "a" under a header of
  // 128 columns take 6,000 bytes, yet the parser fills each row up to 128 cells, 384,000 in all.
  // The three forms "[Big]", "[big][]" and "[x][BIG]" all use one reference, so 86 repeats are 258
  // uses, just past the bound of 16 MiB.
  const std::vector<Refused> cases = {
      {"a source past the size cap", "# Big\n\n" + std::string(2u << 20, 'a'), 3,
       "a Markdown source has at most 2 MiB"},
      {"runs of emphasis marks", "intro\n\n" + Repeat("*_", 116667), 3,
       tooMany + "emphasis and strikethrough marks"},
      {"unclosed brackets", Repeat("[", 350000), 1, tooMany + "brackets"},
      {"a paragraph of very many short lines", Repeat("a\n", 250000), 233334, tooMany + "lines"},
      {"rows filled up with empty cells",
       "|" + Repeat("h|", 128) + "\n|" + Repeat("-|", 128) + "\n" + Repeat("a\n", 3000), 2703,
       tooMany + "table cells"},
      {"a header row of too many cells", "text\n\n" + TableRow(129) + TableRow(129, "-"), 3,
       "a table row of 129 cells; tomec takes at most 128 in a row"},
      {"a body row of too many cells", TableRow(2) + TableRow(2, "-") + TableRow(2) + TableRow(200),
       4, "a table row of 200 cells"},
      {"a long reference used often, whatever the case of its label",
       reference + Repeat("[Big] [big][] [x][BIG] ", 86), 3,
       "links to references copy the reference's address and title each time, more than 16 MiB"},
      {"uses before the definition", Repeat("[big]\n", 300) + "\n" + reference, 256,
       "links to references copy"},
      {"a row of dashes and pipes under a long paragraph", Repeat("a\n", 90000) + "-|-\n", 90001,
       "rows of dashes and pipes that may underline a table's header"},
      {"such rows and lines taking turns", Repeat("a|b|c\n-|-\n", 2000), 3570,
       "rows of dashes and pipes"},
      {"quotes nested deep around much markup", Repeat("> ", 20000) + "a " + Repeat("[a]", 2000), 1,
       "markup nested 20000 deep in quotes, lists and indents"},
      {"web addresses without blanks between", Repeat("<http://a", 4000), 1,
       "web addresses (http://, www.) in text without blanks"},
      {"a web address ending in parentheses", "www.a.b" + std::string(12000, ')'), 1,
       "web addresses (http://, www.) in text without blanks"},
      {"e-mail addresses in one long line", "ok@example.com\n" + Repeat("a@b.c ", 2500), 2,
       "e-mail addresses in long lines"},
      {"open image brackets that links pass", Repeat("![", 6000) + Repeat("[a](b)", 6000), 1,
       "open image brackets ('![') pile up"},
  };
  for (const Refused& c : cases) {
    std::vector<std::string> errors = Errors(c.markdown);
    // Exactly one error is expected: the refusal comes alone, without others following from it.
    ASSERT_EQ(errors.size(), 1u) << c.what;
    // The digits before the first colon are the line. The message starts two characters after that
    // colon, so finding the expected words exactly there proves that they begin it: in "3: a
    // table" the colon is at 1 and the words at 3.
    EXPECT_EQ(errors[0].substr(0, errors[0].find(':')), std::to_string(c.line)) << c.what;
    EXPECT_EQ(errors[0].find(c.says), errors[0].find(':') + 2) << c.what << "\n" << errors[0];
  }
}

TEST(MarkdownBounds, TomecNamesTheReasonAndTheLineAndWritesNothing) {
  TempFolder folder;
  std::string source = folder.Path("wide.md"), image = folder.Path("wide.img");
  TempFolder::Write(source, "# Wide\n\n" + TableRow(200) + TableRow(200, "-"));
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  // A source that is refused gives exit code 1.
  EXPECT_EQ(RunTomec({source, "--image-only", "-o", image}, out, err), 1);
  // The stream stands at its end after the run has written to it, and C requires a repositioning
  // between writing and reading.
  std::rewind(err);
  std::string said;
  for (int c; (c = std::fgetc(err)) != EOF;) said.push_back(static_cast<char>(c));
  std::fclose(out);
  std::fclose(err);
  EXPECT_EQ(said, source + ":3: error: a table row of 200 cells; tomec takes at most 128 in a " +
                      "row, far more than a page can show\ntomec: no book written\n");
  EXPECT_FALSE(std::filesystem::exists(image));
}

// The counterpart of the refusals: a bound set too tight would fail here. The reference is used
// 250 times, about 16.4 million bytes of copies and still under 16 MiB, and the commented source
// ends 75 bytes below the size cap.
TEST(MarkdownBounds, DocumentsNearEachBoundAreTaken) {
  const std::string reference = "[big]: /" + std::string(64 << 10, 'a') + "\n\n";
  std::string nested;
  // Two more blanks per level put each item under the text of the one before, so every item is a
  // child of the last and the list goes 40 deep.
  for (int i = 0; i < 40; ++i)
    nested += std::string(2 * i, ' ') + "- item " + std::to_string(i) + "\n";
  std::string images;
  for (int i = 0; i < 300; ++i) images += "![badge](b.png) [link](https://example.com) ";
  std::string addresses;
  for (int i = 0; i < 20; ++i) addresses += Repeat("a@b.co ", 100) + "\n";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"a table of 128 columns", TableRow(128) + TableRow(128, "-") + TableRow(128, "x")},
      {"tables under paragraphs, and a long paragraph with a heading's underline",
       Repeat("Some text\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n", 1000) +
           Repeat("a line of a long paragraph\n", 1500) + "---\n"},
      {"a long reference used nearly as often as it may be", reference + Repeat("[big] ", 250)},
      {"a list nested 40 deep", nested},
      {"a paragraph of 300 images and links", images},
      {"long web addresses", Repeat("https://example.com/" + std::string(2000, 'p') + " ", 300)},
      {"lines of e-mail addresses", addresses},
      {"a source just under the cap, nearly all of it a comment",
       "# Kept\n\nText.\n\n<!--\n" + std::string((2u << 20) - 100, 'c') + "\n-->\n"},
  };
  for (const auto& [what, markdown] : cases) {
    MarkdownSource md = MarkdownToSource(markdown, {});
    EXPECT_EQ(Errors(md.diagnostics), std::vector<std::string>{}) << what;
    EXPECT_FALSE(md.source.empty()) << what;
  }
}

TEST(MarkdownBounds, ALongBookNearTheSizeCapIsLaidOutLarge) {
  std::string md;
  // A section is about 670 bytes, so the last one added may pass the loop's limit but cannot reach
  // the cap of 2 MiB. That makes more than 3,000 sections.
  for (int section = 0; md.size() < (2u << 20) - 4000; ++section) {
    md += "## Section " + std::to_string(section) + "\n\n";
    md += Repeat("Words of a *changelog* with [links](https://example.com/pull/1) and `code`. ", 8);
    md += "\n\n- an item\n- another, with www.example.com\n\n";
  }
  MarkdownSource source = MarkdownToSource(md, {});
  EXPECT_EQ(Errors(source.diagnostics), std::vector<std::string>{});
  EXPECT_TRUE(source.large);
  // A heading far down the document still starts a section of its own in the large layout.
  EXPECT_NE(source.source.find(".section Section 900\n"), std::string::npos);
}

TEST(MarkdownBounds, AParserPastItsMemoryStopsWithTheLineItReached) {
  MarkdownLimits limits;
  // Small enough that the parser runs out while it is still reading lines, which lets the error
  // name one.
  limits.parserBytes = 64 << 10;
  std::vector<std::string> errors = Errors(Repeat("para\n\n", 20000), limits);
  ASSERT_EQ(errors.size(), 1u);
  // std::stoi stops at the colon. The line is checked as a range, since how far 64 KiB reach
  // depends on the size of the parser's own structures.
  int line = std::stoi(errors[0]);
  EXPECT_GT(line, 1);
  EXPECT_LT(line, 2000);
  EXPECT_NE(errors[0].find("the Markdown needs more memory than tomec gives its parser (65536 "
                           "bytes)"),
            std::string::npos)
      << errors[0];

  // Past its lines the parser reads their inlines, which name no line.
  limits.parserBytes = 40 << 10;
  errors = Errors(Repeat("*a* ", 2000), limits);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].substr(0, 3), "0: ") << errors[0];
}

TEST(MarkdownBounds, AParseThatRunsOutFailsAloneAndTheNextOneWorks) {
  std::string md = Repeat("- *item* [link](x) `code`\n", 500);
  // The budgets run out at different points of the same document, and each must end with no
  // document and a reason. The parse after the loop then shows that the failures left nothing
  // behind that would spoil a later one.
  for (std::size_t budget : {1u << 10, 8u << 10, 32u << 10}) {
    ParsedMarkdown failed(md, budget);
    EXPECT_EQ(failed.Document(), nullptr) << budget;
    EXPECT_EQ(failed.Failure().find("the Markdown needs more memory than tomec gives its parser"),
              0u);
  }
  ParsedMarkdown parsed(md, 16u << 20);
  // The walk below starts from this node, so a failed parse has to end the test here.
  ASSERT_NE(parsed.Document(), nullptr) << parsed.Failure();
  int items = 0;
  for (cmark_node* n = parsed.Document(); n; n = NextNode(parsed.Document(), n)) {
    // The comparison adds 1 for an item and 0 for other nodes; one item per source line makes 500.
    items += cmark_node_get_type(n) == CMARK_NODE_ITEM;
  }
  EXPECT_EQ(items, 500);
}

}  // namespace
}  // namespace tome
