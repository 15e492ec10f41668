// Regular expressions over code page 437 text, one byte a character, in
// linear time whatever the pattern: RE2's syntax for what it supports, with
// its leftmost-first matches and its error messages. The pattern's classes,
// ranges and \x{...} mean the glyphs' Unicode code points; \d \s \w \b and the
// POSIX classes are ASCII-only, \pL and the like the glyphs' categories.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tome {

struct RegexProgram;
class LazyDfa;
class PikeVm;

class Regex {
 public:
  Regex();
  ~Regex();
  // "" when pattern compiles, else the message that names its error.
  std::string Compile(std::string_view pattern, bool caseSensitive);
  // Whether line holds a match (an empty one too); by the DFA.
  bool HoldsMatch(std::string_view line);
  // The leftmost-first match in line that starts at `from` or after, as
  // [start, end). The line's ends are its ends for ^ $ \b. A DFA of the
  // reversed pattern, reading from the line's end, finds where it starts, and
  // the Pike VM, from there alone, where it ends; for a pattern whose matches
  // are all as long, the DFA's first match end is enough.
  bool Find(std::string_view line, std::size_t from, std::size_t& start, std::size_t& end);
  // The same by the Pike VM alone, from `from`.
  bool FindByPikeVm(std::string_view line, std::size_t from, std::size_t& start, std::size_t& end);

 private:
  std::unique_ptr<RegexProgram> program_, reversed_;
  std::unique_ptr<LazyDfa> dfa_, reverseDfa_;
  std::unique_ptr<PikeVm> vm_;
};

// The characters that atom, a pattern of one class or escape ("[a-z]",
// "\d"), matches in either case; none when it is no such pattern.
std::array<bool, 256> RegexClassMembers(std::string_view atom);

}  // namespace tome
