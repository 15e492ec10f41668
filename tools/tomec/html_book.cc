/*
 * Compiles HTML by way of Markdown. HtmlPageToMarkdown parses a page, gathers title, author and
 * style rules from its head, and only then writes the document out. CompileWritten compiles that
 * Markdown under limits scaled to its size and uses the origin recorded for each Markdown line to
 * lead diagnostics back to the documents. CompileHtml joins the two: an error in the first step
 * ends the run, while warnings are merged into the compiled result.
 */
#include "tomec/html_book.h"

#include "format/layout.h"
#include "tomec/html_document.h"
#include "tomec/markdown_text.h"
#include "tomec/markup.h"

namespace tome {

namespace {

// The Markdown a book's documents make is tomec's own: its bounds grow with
// its size, as the work its parser does on text of this shape does.
MarkdownLimits LimitsFor(std::size_t bytes, const MarkdownLimits& given) {
  MarkdownLimits l = given;
  // Text shorter than given.bytes keeps the limits as given; with given.bytes at 1000, a text of
  // 2500 bytes gets 2500 / 1000 + 1 = 3 times each. given.bytes must not be 0.
  std::size_t times = bytes / given.bytes + 1;
  l.bytes *= times;
  l.pieces *= times;
  l.nestedPieces *= times;
  l.headerCells *= times;
  l.addressScans *= times;
  l.mailCopies *= times;
  l.imageWalks *= times;
  return l;
}

// Only the path is folded, and only A to Z, so the suffix must be passed in lower case. A path
// that is nothing but the suffix does not count.
bool EndsWithNoCase(std::string_view path, std::string_view suffix) {
  if (path.size() <= suffix.size()) return false;
  std::string_view end = path.substr(path.size() - suffix.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] + 32) : end[i];
    if (c != suffix[i]) return false;
  }
  return true;
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Searches depth first and returns the first match in document order. The depth bound keeps the
// recursion small on deeply nested pages; an element such as head sits near the top, well within
// it.
const GumboNode* FindElement(const GumboNode* n, GumboTag tag, int depth = 0) {
  if (depth > 4 || (n->type != GUMBO_NODE_ELEMENT && n->type != GUMBO_NODE_DOCUMENT))
    return nullptr;
  if (n->type == GUMBO_NODE_ELEMENT && n->v.element.tag == tag) return n;
  const GumboVector& children =
      n->type == GUMBO_NODE_DOCUMENT ? n->v.document.children : n->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    if (const GumboNode* found =
            FindElement(static_cast<const GumboNode*>(children.data[i]), tag, depth + 1))
      return found;
  }
  return nullptr;
}

}  // namespace

CompileOutcome CompileWritten(const HtmlMarkdown& written, const MarkdownOptions& options,
                              const std::vector<std::string>& documents) {
  MarkdownOptions o = options;
  o.limits = LimitsFor(written.markdown.size(), options.limits);
  CompileOutcome c = CompileMarkdown(written.markdown, o);
  auto origin = [&](int line) {
    return line >= 1 && static_cast<std::size_t>(line) <= written.origins.size()
               ? written.origins[static_cast<std::size_t>(line) - 1]
               : HtmlOrigin{};
  };
  if (documents.size() <= 1) {
    c.diagnostics.MoveToOrigins([&](int line) { return origin(line).line; });
    return c;
  }
  Diagnostics named;
  for (Diagnostic d : c.diagnostics) {
    HtmlOrigin from = origin(d.line);
    if (d.line > 0 && from.document >= 0 &&
        static_cast<std::size_t>(from.document) < documents.size()) {
      d.message = documents[static_cast<std::size_t>(from.document)] + ":" +
                  std::to_string(from.line) + ": " + d.message;
    }
    // Cleared because a line number alone would not say which document it belongs to.
    d.line = d.column = 0;
    named.Add(std::move(d));
  }
  c.diagnostics = std::move(named);
  return c;
}

std::vector<std::string> BookInfo(const std::string& title, const std::vector<std::string>& about,
                                  const std::string& path, const std::string& madeFrom) {
  std::vector<std::string> info;
  auto add = [&](const std::string& line) {
    std::u32string text = Utf32(line);
    // Cut as UTF-32, so that no character is split in the middle of its bytes.
    CutAtWord(text, header::InfoLineCapacity);
    info.push_back(Utf8(text));
  };
  if (!title.empty()) add(title);
  for (const std::string& line : about) {
    // Leaves room for what follows: these lines fill info up to MaxInfoLines - 4 at most, and the
    // blank line, the file name and the closing line come after.
    if (!line.empty() && info.size() + 4 < MaxInfoLines) add(line);
  }
  if (!info.empty()) info.push_back("");
  if (!path.empty()) add(BaseName(path));
  info.push_back("made by tomec from " + madeFrom);
  return info;
}

HtmlMarkdown HtmlPageToMarkdown(std::string_view html, const std::string& name,
                                Diagnostics& diagnostics, const HtmlLimits& limits) {
  ParsedHtml parsed(html, IsXhtmlName(name) || html.starts_with("<?xml"), limits);
  const GumboNode* doc = parsed.Document();
  if (!doc) {
    AddError(diagnostics, parsed.FailureLine(), 0, parsed.Failure());
    return {};
  }
  if (parsed.Recoded())
    AddWarning(diagnostics, 0, 0, "the page is not UTF-8; it is read as Windows-1252");
  StyleRules rules;
  std::string title, author;
  if (const GumboNode* head = FindElement(doc, GUMBO_TAG_HEAD)) {
    const GumboVector& children = head->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
      auto* n = static_cast<const GumboNode*>(children.data[i]);
      if (n->type != GUMBO_NODE_ELEMENT) continue;
      const GumboElement& e = n->v.element;
      // The first title with text is kept, while a later author replaces an earlier one. Only
      // direct children of the head are looked at.
      if (e.tag == GUMBO_TAG_TITLE && title.empty()) title = TextOf(n);
      if (e.tag == GUMBO_TAG_STYLE) rules.Add(TextOf(n));
      if (e.tag == GUMBO_TAG_META && Attribute(e, "name") == "author")
        author = std::string(Attribute(e, "content"));
    }
  }
  HtmlToMarkdown writer(rules, 0);
  // Without an author the entry is an empty string, which BookInfo skips.
  writer.FrontMatter(title, BookInfo(title, {author.empty() ? "" : "by " + author}, name, "HTML"));
  writer.Document(doc, BaseName(name), 0);
  return writer.Finish();
}

CompileOutcome CompileHtml(std::string_view html, const MarkdownOptions& options) {
  CompileOutcome c;
  HtmlMarkdown written = HtmlPageToMarkdown(html, options.name, c.diagnostics);
  if (HasErrors(c.diagnostics)) return c;
  // A single name makes CompileWritten move diagnostics to the page's own lines and leave their
  // messages without a prefix.
  CompileOutcome compiled = CompileWritten(written, options, {options.name});
  compiled.diagnostics.Merge(c.diagnostics);
  // Needed after the merge, which brings the page's own warnings in with those of the compile.
  compiled.diagnostics.Sort();
  return compiled;
}

bool IsHtmlName(std::string_view path) {
  return EndsWithNoCase(path, ".html") || EndsWithNoCase(path, ".htm") || IsXhtmlName(path);
}

bool IsXhtmlName(std::string_view path) {
  return EndsWithNoCase(path, ".xhtml") || EndsWithNoCase(path, ".xht");
}

}  // namespace tome
