// What a Markdown source may ask of its parser. cmark-gfm takes memory and time
// out of all proportion to the text on some inputs (a long reference used
// thousands of times, a table row of thousands of cells, millions of marks
// that each become a node): a scan before parsing refuses those on the line
// where they pass a bound, and the parser itself runs on an allocator with a
// budget, so that running out of memory ends the parse and not the program.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "tomec/diagnostics.h"

struct cmark_node;

namespace tome {

// Each bound is far beyond what a document that fits a book needs.
struct MarkdownLimits {
  std::size_t bytes = 2u << 20;  // the source
  // The parser's nodes as the scan counts them: each mark, bracket, table cell
  // and line two or three, worth up to some 200 bytes of the parser's memory.
  std::size_t pieces = 700'000;
  // Pieces, each times the number of quotes, lists and indents it lies in: the
  // parser passes all of them for each piece it adds.
  std::size_t nestedPieces = 100'000'000;
  std::size_t tableCells = 128;  // in one row; no page shows a quarter of them
  // A row of dashes under a paragraph: the parser reads the whole paragraph
  // again, cell by cell, looking for a table's header; counted in cells, and
  // in 256 bytes walked back to an earlier pipe.
  std::size_t headerCells = 8'000'000;
  // The address and title of a link reference, copied once for each use.
  std::size_t referenceBytes = 16u << 20;
  // Web addresses in running text: the parser reads on to the next blank (and
  // again for each closing parenthesis) to find where each one ends.
  std::size_t addressScans = 64u << 20;
  // E-mail addresses in running text: the parser copies the rest of the line
  // behind each one.
  std::size_t mailCopies = 16u << 20;
  // Open image brackets ("![") that the parser passes over at each "]".
  std::size_t imageWalks = 32'000'000;
  // What the parser may hold at once, its bookkeeping included.
  std::size_t parserBytes = 160u << 20;
};

// True when the Markdown stays within the limits; else false, with an error on
// the line where it first goes past one.
bool WithinMarkdownLimits(std::string_view markdown, const MarkdownLimits& limits,
                          Diagnostics& diagnostics);

// The node after n in document order, within root; unlike cmark's iterator it
// asks for no memory.
cmark_node* NextNode(cmark_node* root, cmark_node* n);

// A document parsed by cmark-gfm (tables, strikethrough, task lists, autolinks,
// footnotes) on memory of its own, which it gives back when it goes.
class ParsedMarkdown {
 public:
  // Parses within `budget` bytes. Every literal and address is made readable
  // while the budget still holds, so that reading the tree asks the parser
  // for no more memory.
  ParsedMarkdown(std::string_view markdown, std::size_t budget);
  ~ParsedMarkdown();
  ParsedMarkdown(const ParsedMarkdown&) = delete;
  ParsedMarkdown& operator=(const ParsedMarkdown&) = delete;

  // The document; nullptr when the parser ran out of memory.
  cmark_node* Document() const { return document_; }
  // Why there is no document, and the line the parser had reached (0 when it
  // was past the lines, reading what they hold).
  const std::string& Failure() const { return failure_; }
  int FailureLine() const { return failureLine_; }

  struct Arena;

 private:
  std::unique_ptr<Arena> arena_;
  cmark_node* document_ = nullptr;
  std::string failure_;
  int failureLine_ = 0;
};

}  // namespace tome
