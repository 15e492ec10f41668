// The parts of the regular-expression engine (regex.h): the parse tree, the
// program of instructions compiled from it, and the engines that run it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tome {

// A set of code page 437 characters.
struct ByteSet {
  uint64_t bits[4] = {};

  bool Has(uint8_t c) const { return bits[c >> 6] >> (c & 63) & 1; }
  void Add(uint8_t c) { bits[c >> 6] |= uint64_t{1} << (c & 63); }
  void Merge(const ByteSet& o) {
    for (int i = 0; i < 4; ++i) bits[i] |= o.bits[i];
  }
  void Invert() {
    for (uint64_t& w : bits) w = ~w;
  }
  bool operator==(const ByteSet&) const = default;
};

// Empty-width assertions; both ends of the text are a line's ends.
enum RegexAssertion : uint8_t {
  AtLineStart = 1,
  AtLineEnd = 2,
  AtWordBoundary = 4,
  NotAtWordBoundary = 8,
};

struct RegexNode {
  enum Kind : uint8_t { Empty, Bytes, Assert, Concat, Alternate, Repeat };
  Kind kind = Empty;
  RegexAssertion assertion = AtLineStart;
  bool greedy = true;
  int min = 0, max = 0;  // Repeat; max -1: no end
  ByteSet set;           // Bytes
  std::vector<int> kids;
};

struct RegexTree {
  std::vector<RegexNode> nodes;
  int root = -1;
};

// Parses pattern (code page 437): "" and the tree, or the message that names the error.
std::string ParseRegex(std::string_view pattern, bool caseSensitive, RegexTree& tree);

struct RegexInst {
  enum Op : uint8_t { Bytes, Split, Jump, Assert, Match };
  Op op = Match;
  RegexAssertion assertion = AtLineStart;
  // Split: x before y; Jump: x. The others go on to the next instruction.
  int32_t x = 0, y = 0;
  ByteSet set;
};

struct RegexProgram {
  std::vector<RegexInst> insts;
  int start = 0;
  // It holds \b or \B: a state must know whether the last character was a word's.
  bool wordAssertions = false;
  // The most characters a match takes (-1: no bound), and the fewest.
  int longestMatch = -1;
  int shortestMatch = 0;
};

inline constexpr std::size_t MaxRegexInsts = 50000;

// False when the program would pass MaxRegexInsts.
bool CompileRegex(const RegexTree& tree, RegexProgram& program);
// The tree of the pattern read backward: concatenations reversed, ^ and $ swapped.
void ReverseRegex(RegexTree& tree);

// Whether c counts as a word character for \b, \w: ASCII letters, digits and "_".
inline bool IsRegexWordByte(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The Unicode code point of the character a byte is: its glyph's, but below
// 128 (other than byte 10, shown as a glyph) the byte itself.
char32_t RegexCodePoint(uint8_t c);
// The Unicode general category of the character, as "Lu".
const char* GlyphCategory(uint8_t c);
// A code point other than a byte's own that Unicode's case folding joins with
// it (é with É, k with K and the Kelvin sign), and its category.
struct FoldPartner {
  uint8_t byte;
  char32_t cp;
  char category[3];
};
std::span<const FoldPartner> FoldPartners();

// Leftmost-first matches by a Pike VM: threads in priority order, one step per character.
class PikeVm {
 public:
  explicit PikeVm(const RegexProgram& program);
  // Anchored: only a match that starts at `from`.
  bool Find(std::string_view line, std::size_t from, std::size_t& start, std::size_t& end,
            bool anchored = false);

 private:
  struct Thread {
    int pc;
    int start;
  };
  struct List {
    std::vector<int> sparse, dense;
    std::vector<Thread> threads;
    int size = 0;
  };
  void Add(List& list, int pc, int start, std::string_view line, std::size_t at);

  const RegexProgram& program_;
  List lists_[2];
  std::vector<int> stack_;
};

// Whether a line holds a match, by a DFA built as the lines need its states.
class LazyDfa {
 public:
  // A reverse one reads lines from their end, for the program of the reversed pattern.
  LazyDfa(const RegexProgram& program, bool reverse);
  // Where the first match that starts at `from` or after ends; false when none does.
  bool FirstMatchEnd(std::string_view line, std::size_t from, std::size_t& end);
  // Reverse: where the leftmost match that starts at `from` or after starts.
  bool LeftmostStart(std::string_view line, std::size_t from, std::size_t& start);

 private:
  static constexpr int Unknown = -1;
  static constexpr int Matched = -2;
  static constexpr std::size_t Budget = std::size_t{4} << 20;  // bytes of states and transitions

  int StartState(uint8_t flags);
  int Step(int state, int cls);
  int StateFor(const std::vector<int>& kernel, uint8_t flags);
  void Flush();

  const RegexProgram& program_;
  const bool reverse_;
  // Reverse: a match ends where the transition starts (it does not stop the scan).
  std::vector<uint8_t> matchOn_;
  bool stepMatched_ = false;
  uint8_t classOf_[256];
  std::vector<uint8_t> representative_;  // a byte of each class
  int stride_ = 0;                       // classes and one for the line's end
  // A state: the instructions it goes on from (before the empty moves) and flags.
  std::vector<int> kernelStart_, kernels_;
  std::vector<uint8_t> flags_;
  std::vector<int> next_;
  std::vector<int> slots_;                               // open hash of the states, -1 free
  int start_[4] = {Unknown, Unknown, Unknown, Unknown};  // by flags
  int flushes_ = 0;
  std::vector<int> scratch_, stack_, mark_;
  int markEpoch_ = 0;
};

}  // namespace tome
