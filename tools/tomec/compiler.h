// The book compiler: a UTF-8 source of book lines and directives in, a book
// image out, with what went wrong tied to source lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tomec/diagnostics.h"
#include "tomec/dictionary.h"
#include "tomec/line_encoder.h"

namespace tome {

struct CompileStats {
  int lines = 0;
  int sections = 0;
  // Bytes the lines take in the stores, line ends included: as written, and packed.
  std::size_t plainBytes = 0;
  std::size_t packedBytes = 0;
  // The same for the text lines alone, which packing works on.
  std::size_t textPlainBytes = 0;
  std::size_t textPackedBytes = 0;
  bool large = false;  // written as a large image
};

enum class ImageFormat {
  Fitting,  // the classic image when it holds the book, else the large one
  Classic,  // the classic image or none, with outgrown set when it cannot hold the book
  Large,    // the large image even for a book the classic one holds (as .large says)
};

struct CompileOptions {
  // Characters that code page 437 lacks are replaced by their nearest equivalents.
  bool substitute = false;
  ImageFormat format = ImageFormat::Fitting;
  // The bytes the source is a view of, when the compile may free them once it
  // has read the lines of a large book: its image is then laid out in the
  // memory they took, and a book of a gigabyte does not cost three.
  std::vector<uint8_t>* freeAfterReading = nullptr;
};

struct CompileOutcome {
  std::vector<uint8_t> image;  // empty when the source has errors
  Diagnostics diagnostics;
  CompileStats stats;
  Substitutions substitutions;
  // The file of the reader's help text that the source names (.helpdoc), as
  // written: relative to the source's folder unless absolute; empty for none.
  std::string helpDoc;
  // The book's links as the reader carries them beside the image (a link
  // block and its trailer); empty for a book without links.
  std::string links;
  // The book needs more room than the classic image has (ImageFormat::Classic).
  bool outgrown = false;
};

// A book the classic image holds is written as one; a larger book (more
// lines, sections, menu entries or text than it has room for) as a large image.
// With the source's file name, a book that gives no info lines gets the ones a
// Markdown book gets: its title, the file's name and who made it; without one
// (an extracted source compiled again) it gets none.
CompileOutcome CompileSource(std::string_view source, const CompileOptions& options = {},
                             std::string_view name = {});

// The stored bytes the compiler makes of one source line when it is a book
// line (plain text, ".text" or ".cells"); false when it is not one or does not
// compile.
bool CompileBookLine(std::u32string_view line, const LineSettings& settings,
                     const DictionaryIndex* dictionary, std::string& stored);

// Directive keywords, for the extractor to know which text lines need ".text".
bool IsDirectiveKeyword(std::u32string_view keyword);
// The keyword of a line shaped like a directive ("." and lower-case letters,
// then a blank or the end), or empty.
std::u32string_view DirectiveShape(std::u32string_view line);
// Whether an author might have meant the line as a directive: "." and letters
// of either case, then a blank, a tab or the end.
bool LooksLikeDirective(std::u32string_view line);

}  // namespace tome
