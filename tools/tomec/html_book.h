// Books from HTML: a web page, or the documents of an EPUB, written out as one
// Markdown document and laid out and compiled as Markdown books are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tomec/compiler.h"
#include "tomec/html_document.h"
#include "tomec/html_markdown.h"
#include "tomec/markdown.h"

namespace tome {

// Lays out and compiles Markdown written from documents; each diagnostic names
// a document's line: the line itself for one document, else in its message
// ("OEBPS/ch1.xhtml:12: ..."), documents named by their number.
CompileOutcome CompileWritten(const HtmlMarkdown& written, const MarkdownOptions& options,
                              const std::vector<std::string>& documents);

// Info lines for a book: its title, who wrote and published it and when, its
// file and what it was made from; each cut to what an info line holds.
std::vector<std::string> BookInfo(const std::string& title, const std::vector<std::string>& about,
                                  const std::string& path, const std::string& madeFrom);

// One page as Markdown: its title and author from its head, its body's blocks;
// an error in diagnostics when the markup is refused.
HtmlMarkdown HtmlPageToMarkdown(std::string_view html, const std::string& name,
                                Diagnostics& diagnostics, const HtmlLimits& limits = {});

CompileOutcome CompileHtml(std::string_view html, const MarkdownOptions& options);

// ".html", ".htm", ".xhtml", ".xht"; the last two are read as XHTML.
bool IsHtmlName(std::string_view path);
bool IsXhtmlName(std::string_view path);

}  // namespace tome
