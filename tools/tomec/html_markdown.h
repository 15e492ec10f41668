// HTML documents written out as one Markdown document, which the Markdown
// layout then makes a book of: headings, paragraphs, emphasis, code, lists,
// quotes, tables, preformatted text, links and footnotes become their Markdown
// forms, so that an EPUB or a web page reads as a Markdown book does. Markup
// that a book cannot show (scripts, styles, forms, navigation, what a style
// sheet hides) is left out.
#pragma once

#include <gumbo.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tomec/style_rules.h"

namespace tome {

// Where a Markdown line comes from: a document (by its number) and its line.
struct HtmlOrigin {
  int document = -1;  // -1 for the lines tomec adds (the front matter)
  int line = 0;
};

struct HtmlMarkdown {
  std::string markdown;
  std::vector<HtmlOrigin> origins;  // one for each Markdown line
};

// A heading that a book's own table of contents puts at a place.
struct TocHeading {
  std::string label;  // UTF-8
  int depth = 1;      // 1 for the table's outer entries
};

class HtmlToMarkdown {
 public:
  // tocDepth: the levels the headings of the table of contents take; the
  // documents' own headings come below them.
  HtmlToMarkdown(const StyleRules& rules, int tocDepth);

  // The front matter that names the book: its title and info lines (UTF-8).
  void FrontMatter(const std::string& title, const std::vector<std::string>& info);
  // Headings for places: "path" for a document's start, "path#id" for an element.
  void TocHeadings(std::map<std::string, std::vector<TocHeading>> at) { toc_ = std::move(at); }
  // Writes out one document's body; path names it for links and notes between documents.
  void Document(const GumboNode* document, const std::string& path, int number);
  HtmlMarkdown Finish();

 private:
  class Writer;
  int Label(const std::string& key);  // a note's label, given at its first mention
  const StyleRules& rules_;
  int tocDepth_;
  std::map<std::string, std::vector<TocHeading>> toc_;
  std::string frontMatter_;
  HtmlMarkdown main_;
  // Footnotes by the place they are at ("path#id"): the label each has, and
  // the text of those seen, as Markdown footnote definitions.
  std::map<std::string, int> noteLabels_;
  std::map<int, HtmlMarkdown> noteTexts_;
  struct NoteRef {
    std::string target;
    std::string fallback;  // the reference's own text, escaped, when no note is there
  };
  std::vector<NoteRef> noteRefs_;
};

// Joins a reference to the document it is in ("a/b.xhtml" + "../c.xhtml#x" is
// "c.xhtml#x"), with %-escapes decoded; empty when it leaves the container or
// names another site.
std::string ResolveReference(std::string_view base, std::string_view reference);

}  // namespace tome
