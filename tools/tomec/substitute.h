// Nearest equivalents in code page 437 for the characters it lacks, for real
// texts full of typographic quotes, dashes and letters of other languages.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tome {

enum class SubstitutionKind {
  Typography,  // quotes, dashes, ellipsis, spaces, bullets ... by their ASCII forms
  Letter,      // by the same letter with a mark code page 437 has, else the bare letter
  Other,       // by "?"
};

// How many characters a compile replaced, by kind.
struct Substitutions {
  std::array<std::size_t, 3> counts{};
  void Add(SubstitutionKind k) { ++counts[static_cast<std::size_t>(k)]; }
  std::size_t Total() const { return counts[0] + counts[1] + counts[2]; }
};

// What stands for c, a character code page 437 lacks: characters it has, or
// nothing (for zero-width characters and lone combining marks).
std::u32string_view Substitute(char32_t c, SubstitutionKind& kind);

// "replaced 12 characters that code page 437 lacks: ...", or empty.
std::string SubstitutionReport(const Substitutions& s);

}  // namespace tome
