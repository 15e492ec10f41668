/*
 * Lowers a parsed tree to a flat list of instructions and runs searches with it. Compile makes two
 * programs from one tree, the second after turning the tree round in place, so that a DFA can also
 * read a line backwards. Find then picks the cheapest route: if all matches have one length, the
 * forward DFA alone settles both ends; if not, the reverse DFA gives the start and the Pike VM the
 * end. Searches report no match until a Compile has succeeded.
 */
#include "search/regex_program.h"

#include <algorithm>

#include "search/regex.h"

namespace tome {

namespace {

// Thompson's construction, laid out as code: a split tries x before y.
class Compiler {
 public:
  Compiler(const RegexTree& tree, RegexProgram& program) : t_(tree), p_(program) {}

  bool Run() {
    p_.insts.clear();
    p_.wordAssertions = false;
    p_.start = 0;
    Node(t_.root);
    Emit(RegexInst::Match);
    p_.longestMatch = Longest(t_.root);
    p_.shortestMatch = Shortest(t_.root);
    return ok_;
  }

  int Shortest(int n) const {
    const RegexNode& node = t_.nodes[n];
    switch (node.kind) {
      case RegexNode::Bytes:
        return 1;
      case RegexNode::Concat:
      case RegexNode::Alternate: {
        // An alternation starts from the cap, which no kid's result exceeds, so the smallest kid
        // wins. For a(b|cd){2} this gives 1 + 1 * 2 = 3, and Longest gives 1 + 2 * 2 = 5.
        long long total = node.kind == RegexNode::Concat ? 0 : MaxRegexInsts;
        for (int kid : node.kids) {
          int k = Shortest(kid);
          total = node.kind == RegexNode::Concat ? total + k : std::min<long long>(total, k);
        }
        return static_cast<int>(std::min<long long>(total, MaxRegexInsts));
      }
      case RegexNode::Repeat:
        return static_cast<int>(std::min<long long>(
            static_cast<long long>(Shortest(node.kids[0])) * node.min, MaxRegexInsts));
      default:
        return 0;
    }
  }

  // The most characters node's matches take; -1 when there is no bound.
  int Longest(int n) const {
    const RegexNode& node = t_.nodes[n];
    switch (node.kind) {
      case RegexNode::Bytes:
        return 1;
      case RegexNode::Concat:
      case RegexNode::Alternate: {
        long long total = 0;
        for (int kid : node.kids) {
          int k = Longest(kid);
          if (k < 0) return -1;
          total = node.kind == RegexNode::Concat ? total + k : std::max<long long>(total, k);
        }
        return total > static_cast<long long>(MaxRegexInsts) ? -1 : static_cast<int>(total);
      }
      case RegexNode::Repeat: {
        int k = Longest(node.kids[0]);
        // Repeating something that takes no characters, such as (^)*, still takes none, so it
        // stays bounded at 0.
        if (node.max < 0 && k != 0) return -1;
        long long total = static_cast<long long>(k) * std::max(node.max, 0);
        return k < 0 || total > static_cast<long long>(MaxRegexInsts) ? -1
                                                                      : static_cast<int>(total);
      }
      default:
        return 0;
    }
  }

 private:
  int Size() const { return static_cast<int>(p_.insts.size()); }

  // The new instruction's index; -1 when the program is full.
  int Emit(RegexInst::Op op) {
    // Once the program is full ok_ stays false, Node returns at once and the whole compile fails.
    // Callers must check ok_ or the index before they use it.
    if (p_.insts.size() >= MaxRegexInsts) ok_ = false;
    if (!ok_) return -1;
    p_.insts.push_back({});
    p_.insts.back().op = op;
    return Size() - 1;
  }

  void Split(int at, int first, int second, bool greedy) {
    // The engine tries x first, so a lazy repetition differs from a greedy one only in this swap.
    p_.insts[at].x = greedy ? first : second;
    p_.insts[at].y = greedy ? second : first;
  }

  void Node(int n) {
    if (!ok_) return;
    const RegexNode& node = t_.nodes[n];
    switch (node.kind) {
      case RegexNode::Empty:
        break;
      case RegexNode::Bytes: {
        int at = Emit(RegexInst::Bytes);
        if (at >= 0) p_.insts[at].set = node.set;
        break;
      }
      case RegexNode::Assert: {
        int at = Emit(RegexInst::Assert);
        if (at >= 0) p_.insts[at].assertion = node.assertion;
        p_.wordAssertions |=
            node.assertion == AtWordBoundary || node.assertion == NotAtWordBoundary;
        break;
      }
      case RegexNode::Concat:
        for (int kid : node.kids) Node(kid);
        break;
      case RegexNode::Alternate:
        Alternate(node.kids);
        break;
      case RegexNode::Repeat:
        Repeat(node);
        break;
    }
  }

  void Alternate(const std::vector<int>& kids) {
    std::vector<int> jumps;
    for (std::size_t k = 0; k + 1 < kids.size(); ++k) {
      // For a|b this lays out 0: split to 1 or 3, 1: a, 2: jump to 4, 3: b. The jumps can be aimed
      // only when the last branch is out and the end is known. That end may lie one past the list
      // for now, but Run's closing Match fills it.
      int split = Emit(RegexInst::Split);
      Node(kids[k]);
      int jump = Emit(RegexInst::Jump);
      if (!ok_) return;
      jumps.push_back(jump);
      Split(split, split + 1, Size(), true);
    }
    Node(kids.back());
    for (int jump : jumps) p_.insts[jump].x = Size();
  }

  // x{n,m} as n copies of x and m-n nested optional ones, x(x(x)?)?; x{n,} as
  // n-1 copies and x+.
  void Repeat(const RegexNode& node) {
    int kid = node.kids[0];
    if (node.max < 0 && node.min == 0) {
      // x* is a split, x, and a jump back to the split, whose other way out leads past the jump.
      int split = Emit(RegexInst::Split);
      Node(kid);
      int jump = Emit(RegexInst::Jump);
      if (!ok_) return;
      p_.insts[jump].x = split;
      Split(split, split + 1, Size(), node.greedy);
      return;
    }
    if (node.max < 0) {
      // x{3,} becomes x, x and then a third x with a split that leads back to it; x+ has the last
      // part alone.
      for (int k = 1; k < node.min; ++k) Node(kid);
      int body = Size();
      Node(kid);
      int split = Emit(RegexInst::Split);
      if (!ok_) return;
      Split(split, body, split + 1, node.greedy);
      return;
    }
    for (int k = 0; k < node.min; ++k) Node(kid);
    std::vector<int> splits;
    // x{2,4} becomes 0: x, 1: x, 2: split, 3: x, 4: split, 5: x. Both splits leave for 6, so
    // giving up one optional copy skips those after it too.
    for (int k = node.min; k < node.max; ++k) {
      int split = Emit(RegexInst::Split);
      Node(kid);
      if (!ok_) return;
      splits.push_back(split);
    }
    for (int split : splits) Split(split, split + 1, Size(), node.greedy);
  }

  const RegexTree& t_;
  RegexProgram& p_;
  bool ok_ = true;
};

}  // namespace

bool CompileRegex(const RegexTree& tree, RegexProgram& program) {
  return Compiler(tree, program).Run();
}

void ReverseRegex(RegexTree& tree) {
  for (RegexNode& node : tree.nodes) {
    // Only the order within a sequence turns round. Branches keep theirs, and word boundaries read
    // the same from both sides, so they need no swap.
    if (node.kind == RegexNode::Concat) std::reverse(node.kids.begin(), node.kids.end());
    if (node.kind == RegexNode::Assert && node.assertion == AtLineStart) {
      node.assertion = AtLineEnd;
    } else if (node.kind == RegexNode::Assert && node.assertion == AtLineEnd) {
      node.assertion = AtLineStart;
    }
  }
}

Regex::Regex() = default;
Regex::~Regex() = default;

std::string Regex::Compile(std::string_view pattern, bool caseSensitive) {
  RegexTree tree;
  std::string error = ParseRegex(pattern, caseSensitive, tree);
  if (!error.empty()) return error;
  auto program = std::make_unique<RegexProgram>();
  if (!CompileRegex(tree, *program)) return "pattern too large - compile failed";
  // Changes the tree itself, so the forward program has to be compiled before this.
  ReverseRegex(tree);
  auto reversed = std::make_unique<RegexProgram>();
  if (!CompileRegex(tree, *reversed)) return "pattern too large - compile failed";
  // Nothing is replaced until both programs have compiled, so a failed Compile keeps the earlier
  // pattern working. The old engines go before the old programs they were built on, and moving a
  // unique_ptr leaves the new programs at the same address.
  dfa_ = std::make_unique<LazyDfa>(*program, false);
  reverseDfa_ = std::make_unique<LazyDfa>(*reversed, true);
  vm_ = std::make_unique<PikeVm>(*program);
  program_ = std::move(program);
  reversed_ = std::move(reversed);
  return {};
}

bool Regex::HoldsMatch(std::string_view line) {
  std::size_t end;
  return dfa_ && dfa_->FirstMatchEnd(line, 0, end);
}

bool Regex::Find(std::string_view line, std::size_t from, std::size_t& start, std::size_t& end) {
  // A from equal to the line's length is allowed, as an empty match can still lie there.
  if (!dfa_ || from > line.size()) return false;
  // When every match is as long, the one that ends first is the leftmost.
  if (program_->longestMatch >= 0 && program_->shortestMatch == program_->longestMatch) {
    if (!dfa_->FirstMatchEnd(line, from, end)) return false;
    // With every match 3 long, an end at 7 means a start at 4.
    start = end - static_cast<std::size_t>(program_->longestMatch);
    return true;
  }
  // Else the reverse DFA finds where the leftmost match starts, and the Pike VM
  // runs only from there, for the end that the priorities give.
  return reverseDfa_->LeftmostStart(line, from, from) && vm_->Find(line, from, start, end, true);
}

bool Regex::FindByPikeVm(std::string_view line, std::size_t from, std::size_t& start,
                         std::size_t& end) {
  return vm_ && from <= line.size() && vm_->Find(line, from, start, end);
}

std::array<bool, 256> RegexClassMembers(std::string_view atom) {
  std::array<bool, 256> members{};
  RegexTree tree;
  // Parsed with folding on, so the partners of a letter are members too. A bad pattern, or one
  // that is not a single set, such as "ab", gives no members.
  if (!ParseRegex(atom, false, tree).empty()) return members;
  const RegexNode& root = tree.nodes[tree.root];
  if (root.kind != RegexNode::Bytes) return members;
  for (int c = 0; c < 256; ++c) members[c] = root.set.Has(static_cast<uint8_t>(c));
  return members;
}

}  // namespace tome
