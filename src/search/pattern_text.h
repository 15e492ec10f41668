// The text a pattern search matches: a book line's plain text as the search
// of F sees it (colour codes left out, tabs as eight blanks, dictionary codes
// expanded), in its own case, each character as the UTF-8 of its glyph, so
// that a pattern's classes and case folding mean what they mean in Unicode.
// Byte 10 stands for its glyph too: a line end in this text ends a line.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tome {

// The text of many lines one after another, as a scan matches them at once.
struct PatternText {
  static constexpr std::size_t Capacity = std::size_t{1} << 16;
  // 255 characters of up to three bytes, and a whole slot more (see .cc).
  static constexpr std::size_t LineRoom = 255 * 3 + 24 + 1;
  std::unique_ptr<char[]> bytes{new char[Capacity + LineRoom]};
  std::size_t size = 0;

  bool Full() const { return size >= Capacity; }
  std::string_view View() const { return {bytes.get(), size}; }
};

// Takes in the dictionary of the book now loaded; before a scan.
void PreparePatternText();
// Appends line's text, up to 255 characters, to out, which is not Full().
void AppendPatternText(unsigned line, PatternText& out);
// Code page 437 text as pattern text.
std::string PatternTextOf(std::string_view cp437);
// Characters of pattern text before byte offset `at`.
int CharactersBefore(std::string_view text, std::size_t at);

}  // namespace tome
