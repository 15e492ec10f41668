// An HTML or XHTML document parsed by gumbo, an HTML5 parser that recovers
// from broken markup as browsers do, within bounds: the parser runs on memory
// of its own with a budget, and a scan before parsing refuses markup whose
// nesting would make it walk its stack of open elements without end.
#pragma once

#include <gumbo.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tome {

struct HtmlLimits {
  std::size_t bytes = 32u << 20;  // one document
  // Tags, each times the elements the scan finds open around it: what the
  // parser's checks of the open elements cost it at most.
  std::size_t nestedTags = 100'000'000;
  std::size_t parserBytes = 160u << 20;  // what the parser may hold at once
};

// Markup written as XHTML, as EPUB's documents are: "<p/>" and "<script/>"
// mean an empty element, where an HTML parser would leave them open and read
// the rest of the document into them. Returns the markup with such elements
// closed at once ("<p></p>"); the rest stays as it is, line for line.
std::string CloseEmptyElements(std::string_view xhtml);

class ParsedHtml {
 public:
  ParsedHtml(std::string_view html, bool xhtml, const HtmlLimits& limits);
  ~ParsedHtml();
  ParsedHtml(const ParsedHtml&) = delete;
  ParsedHtml& operator=(const ParsedHtml&) = delete;

  // The document node; nullptr when the markup was refused.
  const GumboNode* Document() const { return output_ ? output_->document : nullptr; }
  // Why there is no document, and the line where that showed (0 for none).
  const std::string& Failure() const { return failure_; }
  int FailureLine() const { return failureLine_; }
  // Whether the markup was not UTF-8, and so was read as Windows-1252.
  bool Recoded() const { return recoded_; }

  struct Arena;

 private:
  std::string text_;  // the parser's nodes point into it
  std::unique_ptr<Arena> arena_;
  GumboOutput* output_ = nullptr;
  std::string failure_;
  int failureLine_ = 0;
  bool recoded_ = false;
};

// Whether bytes are UTF-8: no overlong form, surrogate or code past U+10FFFF.
bool IsUtf8(std::string_view bytes);

// HTML's blanks: space, tab, line feed, carriage return, form feed.
bool IsHtmlSpace(char c);
std::string AsciiLower(std::string_view s);
// Lower case without blanks, as style declarations are compared: "display:none".
std::string Squeezed(std::string_view s);

// Helpers for reading a parsed tree.
std::string_view TagName(const GumboElement& e);  // lower case, "dc:title" for unknown tags
std::string_view Attribute(const GumboElement& e, const char* name);  // empty when absent
// Whether a blank-separated attribute value ("class", "epub:type") holds word.
bool HasWord(std::string_view value, std::string_view word);
// The text of a subtree, blanks collapsed, read without recursion.
std::string TextOf(const GumboNode* node);

}  // namespace tome
