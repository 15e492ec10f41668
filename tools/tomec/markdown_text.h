// Text on its way from Markdown to book lines: characters with the highlight
// they are shown in, fitted to code page 437, wrapped to a width, and written
// as the source text of one book line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tome {

enum class Style : uint8_t { Plain, Bold, Italic, Code };

struct StyledChar {
  char32_t c = ' ';
  Style style = Style::Plain;
  uint32_t link = 0;  // 1 + the index of the link's target; 0 for none
};
// '\n' in styled text is a hard line break.
using StyledText = std::vector<StyledChar>;

void Append(StyledText& text, std::u32string_view chars, Style style);
std::u32string PlainChars(const StyledText& text);

// Replaces what code page 437 lacks by its nearest form (typographic quotes and
// dashes by ASCII, accented letters by their base letter, anything else by
// "?"), and counts what it replaced, by kind, for one summary.
class CodePageFitter {
 public:
  std::u32string Fit(std::u32string_view text);
  int Replaced() const { return replaced_; }
  // "12 characters that code page 437 lacks were replaced: 10 punctuation (’ “), 2 ..."
  std::string Summary() const;

 private:
  struct Kind {
    int count = 0;
    std::u32string examples;
  };
  std::map<std::string, Kind> kinds_;
  int replaced_ = 0;
};

// Lines of at most width characters, broken at blanks; a word longer than the
// width stands alone on its line, whole.
std::vector<StyledText> Wrap(const StyledText& text, std::size_t width);

// Cuts text to at most capacity characters at a word boundary, ending in "...";
// false when it fits as it is.
bool CutAtWord(std::u32string& text, std::size_t capacity);

// The source line that makes a book line of this text: highlight tags where the
// style changes, braces doubled, ".text" in front where the line would read as
// something else. A line the reader can show only as a row of cells (one
// holding "~" or a glyph the reader takes for a code) loses its highlights and
// page mark, so that the compiler can store it as cells.
// Characters with a link are put in {link TARGET} tags, from linkTargets;
// anchors, each an {anchor NAME}, go first.
std::string SourceLineFor(const StyledText& text, bool pageMark = false,
                          const std::vector<std::u32string>& linkTargets = {},
                          const std::vector<std::u32string>& anchors = {});

// The id GitHub gives a heading of this text, for links to it: lower case,
// blanks as "-", punctuation but "-" and "_" left out.
std::u32string HeadingId(std::u32string_view text);

}  // namespace tome
