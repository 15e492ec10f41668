// HTML written out as Markdown for the Markdown layout: what each element
// becomes, what is left out, what hostile markup is refused with, and a page
// made into a book by tomec.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tomec/command_line.h"
#include "tomec/compiled_book.h"
#include "tomec/html_book.h"

namespace tome {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The Markdown of a page's body, without the front matter.
std::vector<std::string> MarkdownOf(const std::string& body, const std::string& style = "") {
  Diagnostics d;
  HtmlMarkdown md = HtmlPageToMarkdown("<!DOCTYPE html><html><head><style>" + style +
                                           "</style></head><body>" + body + "</body></html>",
                                       "t.html", d);
  EXPECT_FALSE(HasErrors(d));
  std::vector<std::string> lines = Lines(md.markdown);
  // There is one origin for each line of Markdown, the front matter's lines included, so this is
  // compared before they are cut off.
  EXPECT_EQ(lines.size(), md.origins.size());
  // The first line is the "---" that opens the front matter, so the search starts at the second to
  // find the one that closes it. A table's rule is no match, as whole lines are compared.
  auto end = std::find(lines.begin() + 1, lines.end(), "---");
  return {end + 1, lines.end()};
}

struct Case {
  const char* what;
  std::string body;
  std::vector<std::string> markdown;
  // Last and with a default, so that rows without a style sheet can leave it out.
  std::string style = "";
};

TEST(HtmlMarkdown, EachElementBecomesItsMarkdownForm) {
  // Several rows turn on what Markdown would misread. Code holding one backtick is fenced by two,
  // and preformatted text holding three by four. The second of two adjacent lists switches from
  // "-" to "*", or the two would merge. A cell spanning two columns is followed by an empty one to
  // keep the row's count. A blank in an address becomes %20.
  const Case cases[] = {
      {"emphasis, bold and code",
       "<p>Some <em>it</em>, <b>bold <i>both</i></b>, <code>a`b</code></p>",
       {"Some *it*, **bold *both***, ``a`b``"}},
      {"blanks inside marks go outside them",
       "<p>a<em> b </em>c<strong> </strong>d</p>",
       {"a *b* c d"}},
      {"text that Markdown would read as markup is escaped",
       "<p>1. one * two _three_ [x] &lt;tag&gt; &amp; a|b #4 www.example.org http://x.org/</p>",
       {"1\\. one \\* two \\_three\\_ \\[x\\] \\<tag\\> \\& a\\|b \\#4 www\\.example.org "
        "http\\://x.org/"}},
      {"a line that would start a list or a heading",
       "<p>- dash</p><p>+ plus</p><p>= eq</p>",
       {"\\- dash", "", "\\+ plus", "", "\\= eq"}},
      {"links: an address is kept, a place in the book is text",
       "<p><a href=\"https://a.org/x y\">site</a>, <a href=\"ch2.html#s\">inside</a>, "
       "<a href=\"https://b.org\"></a></p>",
       {"[site](<https://a.org/x%20y>), inside,"}},
      {"line breaks, none at the end", "<p>one<br>two<br></p>", {"one\\", "two"}},
      {"lists nest; an ordered list keeps its start, and adjacent lists their own marks",
       "<ul><li>a</li><li>b<ol start=\"3\"><li>c</li></ol></li></ul><ul><li>d</li></ul>",
       {"- a", "- b", "", "  3. c", "", "* d"}},
      {"block quotes",
       "<blockquote><p>q1</p><p>q2</p></blockquote><p>after</p>",
       {"> q1", ">", "> q2", "", "after"}},
      {"preformatted text keeps its blanks, fenced past its backticks",
       "<pre>  a  b\n\tc ``` d</pre>",
       {"````", "  a  b", "\tc ``` d", "````"}},
      {"tables: header, alignment, escaped pipes, spanned columns",
       "<table><thead><tr><th>A</th><th style=\"text-align: right\">B</th></tr></thead>"
       "<tbody><tr><td>1</td><td>x|y</td></tr><tr><td colspan=\"2\">wide</td></tr></tbody>"
       "</table>",
       {"| A | B |", "| --- | --: |", "| 1 | x\\|y |", "| wide |  |"}},
      {"a table of one row lays out a line",
       "<table><tr><td>nav</td><td>bar</td></tr></table>",
       {"nav bar"}},
      {"what a style sheet hides",
       "<p class=\"x\">no</p><p hidden>no</p><p style=\"display: none\">no</p><p>yes</p>",
       {"yes"},
       ".x { color: red; display : none }"},
      {"white space a style sheet keeps",
       "<div class=\"code\">a   b\n  c</div>",
       {"```", "a   b", "  c", "```"},
       "div.code { white-space: pre-wrap }"},
      {"inline code keeps to its line whatever a style sheet says",
       "<p>a <code>x y</code> b</p>",
       {"a `x y` b"},
       "code { white-space: pre-wrap }"},
      {"navigation, scripts, forms and page breaks are left out",
       "<nav>n</nav><script>s</script><div role=\"navigation\">r</div><form><input "
       "value=\"i\"></form><span epub:type=\"pagebreak\">12</span><p>kept</p>",
       {"kept"}},
      {"footnotes: a reference to a note, and one to none",
       "<p>x<a href=\"#n1\" epub:type=\"noteref\">1</a> y<a href=\"#gone\" "
       "role=\"doc-noteref\">2</a></p><aside epub:type=\"footnote\" id=\"n1\"><p>Note "
       "<a href=\"#x\" role=\"doc-backlink\">back</a>text.</p></aside>",
       {"x[^n1] y2", "", "[^n1]: Note text."}},
      {"images as their alternative text; a decorative one as nothing",
       "<p><img src=\"a.png\" alt=\"Alt [x]\"> <img src=\"b.png\" alt=\"\"> <img "
       "src=\"c.png\"></p>",
       {"![Alt \\[x\\]]() ![]()"}},
      {"headings; one without text is none",
       "<h2>Two</h2><h3> </h3><h1>One <a href=\"https://x.org\">l</a></h1>",
       {"## Two", "", "# One [l](<https://x.org>)"}},
      {"blocks inside an inline element stay blocks",
       "<span><p>first</p><p>second</p></span>",
       {"first", "", "second"}},
  };
  for (const Case& c : cases) {
    // The lists are compared whole, so a missing or surplus blank line between blocks fails too.
    EXPECT_EQ(MarkdownOf(c.body, c.style), c.markdown) << c.what;
  }
}

TEST(HtmlMarkdown, NestingPastTheLayoutsDepthIsReadAsText) {
  std::string body;
  // Opens 6000 elements and closes none. At two characters for each quote mark, 2000 levels would
  // put 4000 characters before the text; the bound of 200 below shows that the depth is cut off.
  // The b element lies past that depth, so its text arrives without asterisks.
  for (int i = 0; i < 2000; ++i) body += "<blockquote><div><em>";
  body += "deep <b>text</b>";
  std::vector<std::string> md = MarkdownOf(body);
  // Calling back() on an empty vector is undefined, so the test has to stop here.
  ASSERT_FALSE(md.empty());
  EXPECT_TRUE(md.back().ends_with("deep text")) << md.back();
  EXPECT_LT(md.back().size(), 200u);
}

TEST(HtmlBounds, HostileMarkupIsRefusedOrReadWithinBounds) {
  Diagnostics d;
  std::string deep = "<p>start</p>\n" + Repeat("<div>", 200000) + "<p>x</p>";
  EXPECT_TRUE(HtmlPageToMarkdown(deep, "deep.html", d).markdown.empty());
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].line, 2);
  EXPECT_EQ(d[0].message,
            "the markup nests its elements too deep, too often, for tomec to read it");

  // Formatting elements the parser copies into each new paragraph.
  std::string copies = "<p>";
  // The ids matter: HTML parsing keeps at most three identical formatting elements open, but these
  // all differ. Closing the paragraph leaves them open, so each of the 2000 later paragraphs would
  // reopen 2000 of them, some four million elements.
  for (int i = 0; i < 2000; ++i) copies += "<b id=" + std::to_string(i) + ">";
  copies += "</p>" + Repeat("<p>x</p>", 2000);
  HtmlLimits small;
  // A small limit makes the refusal come early, and the message states it as 8 MiB.
  small.parserBytes = 8u << 20;
  Diagnostics d2;
  EXPECT_TRUE(HtmlPageToMarkdown(copies, "copies.html", d2, small).markdown.empty());
  ASSERT_EQ(d2.size(), 1u);
  EXPECT_EQ(d2[0].message, "the markup needs more memory than tomec gives its parser (8 MiB)");

  // No entity of a document type is expanded; the next parse works as ever.
  Diagnostics d3;
  // Expanded, each &b; would give 60 letters. Instead the reference itself must come out as
  // escaped text.
  std::string laughs =
      "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]><p>&b;&b;</p>";
  HtmlMarkdown md = HtmlPageToMarkdown(laughs, "laughs.xhtml", d3);
  EXPECT_FALSE(HasErrors(d3));
  EXPECT_NE(md.markdown.find("\\&b;\\&b;"), std::string::npos) << md.markdown;
  EXPECT_LT(md.markdown.size(), 400u);

  Diagnostics d4;
  // Misnested, unclosed and stray tags are no error, and the text around them, even a cell outside
  // a table, must survive.
  md = HtmlPageToMarkdown("<p>open <b>bold <i>both</p><p>next</b> </i></x></table><td>cell",
                          "broken.html", d4);
  EXPECT_FALSE(HasErrors(d4));
  EXPECT_NE(md.markdown.find("next"), std::string::npos);
  EXPECT_NE(md.markdown.find("cell"), std::string::npos);
}

TEST(HtmlMarkdown, APageNotInUtf8IsReadAsWindows1252) {
  Diagnostics d;
  // The byte 0xE9 followed by a blank is not valid UTF-8. The bytes 0x93 and 0x94 are quotation
  // marks in Windows-1252 but control codes in Latin-1, so they tell the two apart.
  HtmlMarkdown md = HtmlPageToMarkdown("<p>caf\xE9 \x93quoted\x94</p>", "old.html", d);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].message, "the page is not UTF-8; it is read as Windows-1252");
  EXPECT_TRUE(md.markdown.ends_with("caf\u00E9 \u201Cquoted\u201D\n")) << md.markdown;
}

TEST(HtmlMarkdown, XhtmlEmptyElementsAreClosedWhereTheyStand) {
  // An a, script or div gets an end tag, while br stays as it is because HTML gives it none. A
  // "/>" inside a quoted attribute ends nothing, and comments are copied untouched.
  EXPECT_EQ(CloseEmptyElements("<p>a<a id=\"x\"/>b<br/><script src=\"s.js\"/>\n<div "
                               "title='a/>b'/></p><!-- <x/> -->"),
            "<p>a<a id=\"x\"></a>b<br/><script src=\"s.js\"></script>\n<div "
            "title='a/>b'></div></p><!-- <x/> -->");
  Diagnostics d;
  // If the title were left open, the parser would read the rest of the page as its text and the
  // body would be lost.
  HtmlMarkdown md = HtmlPageToMarkdown(
      "<?xml version=\"1.0\"?><html><head><title/></head><body><p><a id=\"top\"/>Text</p>"
      "<p>More</p></body></html>",
      "doc.xhtml", d);
  EXPECT_NE(md.markdown.find("Text\n\nMore\n"), std::string::npos) << md.markdown;
}

// Reads from the start whatever the position, and closes the file, so a stream can be passed here
// only once.
std::string Slurp(std::FILE* f) {
  std::string s;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
  std::fclose(f);
  return s;
}

// A manual page as a documentation tool writes one, compiled by tomec and
// read back from the image it wrote.
TEST(HtmlBook, AManualPageBecomesABookWithItsHeadingsAsSections) {
  TempFolder folder;
  std::string image = folder.Path("manual.img"), source = folder.Path("manual.txt");
  // The path is built from the source folder, so the test does not depend on where it is run.
  std::string page = std::string(TOME_SOURCE_DIR) + "/tests/tomec/fixtures/manual.html";
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_EQ(RunTomec({page, "--image-only", "-o", image}, out, err), 0) << Slurp(err);
  EXPECT_NE(Slurp(out).find(" lines in 4 sections\n"), std::string::npos);
  // Slurp closed the first stream, so the second run needs a new one.
  out = std::tmpfile();
  // Extracting checks what the image really holds, not what the compiler had in memory when
  // writing it.
  ASSERT_EQ(RunTomec({"--extract", image, "-o", source}, out, std::tmpfile()), 0);
  std::fclose(out);
  std::vector<std::string> lines = Lines(TempFolder::Read(source));
  std::vector<std::string> directives;
  for (const std::string& l : lines) {
    if (l.starts_with(".section") || l.starts_with(".title") || l.starts_with(".info"))
      directives.push_back(l);
  }
  EXPECT_EQ(directives, (std::vector<std::string>{
                            ".title frob(1) manual",
                            ".info frob(1) manual",
                            ".info by A. Hacker",
                            ".info",
                            ".info manual.html",
                            ".info made by tomec from HTML",
                            ".section frob(1) manual",
                            ".section Synopsis",
                            ".section Options",
                            ".section Files",
                        }));
  // These are whole lines in the spelling that extracting writes: {/b} also closes {i} and {u},
  // and the first line ends with its {u} still open.
  for (const char* shown : {
           "    {u}frob [-n] [-o OUT] FILE...",
           "Each {i}FILE{/b} is frobnicated in turn; see the full manual[1] for the theory.",
           "[1] https://frob.example.org/manual",
           "Write to {i}OUT{/b} instead.[^1]",
           "\u2502    0 \u2502 all files frobnicated    \u2502",
           "[^1] OUT may be {u}-{/b} for standard output.",
           "  \u2022 {u}/etc/frob.conf{/b} - everyone's",
       })
    EXPECT_NE(std::find(lines.begin(), lines.end(), shown), lines.end()) << shown;
  // What must be absent is sought in the whole text, so it may not appear even as part of a line.
  std::string all = TempFolder::Read(source);
  for (const char* absent : {"Skip to", "function", "Printed on", "Home", "\u21A9"})
    EXPECT_EQ(all.find(absent), std::string::npos) << absent;
}

}  // namespace
}  // namespace tome
