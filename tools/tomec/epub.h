// EPUB books (2 and 3): the spine's documents in order, the book's own table
// of contents (the EPUB 3 navigation document, else the NCX) as its headings,
// and the package's title, authors, publisher and date as its title and info
// lines, written out as one Markdown document for the Markdown layout.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tomec/compiler.h"
#include "tomec/diagnostics.h"
#include "tomec/html_document.h"
#include "tomec/html_markdown.h"
#include "tomec/markdown.h"

namespace tome {

struct EpubLimits {
  // What the container's entries may expand to, all reads together: this many
  // times the file's size, and never more than expansionBytes.
  std::size_t expansionTimes = 100;
  std::size_t expansionBytes = 256u << 20;
  HtmlLimits html;
};

struct EpubMarkdown {
  HtmlMarkdown written;                // empty when the EPUB cannot make a book
  std::vector<std::string> documents;  // the spine's, by number, as the container names them
  Diagnostics diagnostics;             // the EPUB's errors, on line 0
};

// name: the file's name, for the info lines.
EpubMarkdown EpubToMarkdown(std::string_view epub, const std::string& name,
                            const EpubLimits& limits = {});

CompileOutcome CompileEpub(std::string_view epub, const MarkdownOptions& options,
                           const EpubLimits& limits = {});

bool IsEpubName(std::string_view path);

}  // namespace tome
