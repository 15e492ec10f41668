// Markdown books: CommonMark with the extensions READMEs use (tables,
// strikethrough, task lists, autolinks, footnotes), laid out as the lines of a book
// source, with headings for sections and the contents menu, which the book
// compiler then compiles.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tomec/compiler.h"
#include "tomec/diagnostics.h"
#include "tomec/markdown_limits.h"

namespace tome {

struct MarkdownOptions {
  int width = 78;    // columns text may reach, the left margin included
  std::string name;  // the source's file name: the title when the document names none
  MarkdownLimits limits;
  // Laid out for a large image: every heading a section, its menu entry whole
  // and at its level. Without it, for the classic image, unless the book
  // needs more room than that has.
  bool large = false;
  // Without it, stored unpacked: quicker to make, for a book shown at once.
  bool packed = true;
};
inline constexpr int MinMarkdownWidth = 20;
inline constexpr int MaxMarkdownWidth = 255;

struct MarkdownSource {
  std::string source;        // a book source; empty when the Markdown cannot make a book
  std::vector<int> origins;  // for each source line, the Markdown line it comes from
  Diagnostics diagnostics;   // on Markdown lines
  bool large = false;        // laid out for a large image (the source says .large)
};

// Laid out for the classic image unless options.large or the book is larger
// than the classic image holds.
MarkdownSource MarkdownToSource(std::string_view markdown, const MarkdownOptions& options);

// Lays the Markdown out and compiles it; every diagnostic names a Markdown line.
CompileOutcome CompileMarkdown(std::string_view markdown, const MarkdownOptions& options);

// Whether a source's name says it is Markdown (".md", ".markdown").
bool IsMarkdownName(std::string_view path);

}  // namespace tome
