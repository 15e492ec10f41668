/*
 * Turns the text of a regular expression into a tree of nodes by recursive descent. Alternation
 * reads the branches, Concat the items and repetitions of one branch, and Atom, Class and the
 * escape readers turn single items into assertions or sets of the bytes they take. They share one
 * cursor, i_, which a reader leaves just past what it took, and one error string; a reader that
 * fails returns -1 or false and its callers stop at once. Most tests are made on Unicode code
 * points while the finished sets hold bytes, so such a test is run over all 256 byte values.
 */
#include <algorithm>
#include <array>

#include "format/cp437.h"
#include "search/regex_program.h"

namespace tome {

namespace {

// Bounds a single count and also the product of nested counts. The compiler writes the repeated
// code out once per count, so without this a short pattern could ask for a huge program.
constexpr int MaxRepeat = 1000;
// Each open group is one more round of Alternation and Concat on the call stack, so this bounds
// the recursion.
constexpr int MaxDepth = 1000;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsAsciiAlnum(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The characters whose code point passes test(code point, category); with
// fold, also those whose case partners do.
template <typename Test>
ByteSet SetOf(Test test, bool fold) {
  ByteSet set;
  for (int b = 0; b < 256; ++b) {
    auto c = static_cast<uint8_t>(b);
    if (test(RegexCodePoint(c), std::string_view(GlyphCategory(c), 2))) set.Add(c);
  }
  if (fold) {
    // An entry ties a byte to the code point and category of one of its case partners. The test is
    // run on the partner, so the byte joins the set even when it fails the test itself, and the
    // partner need not be a character that any byte stands for.
    for (const FoldPartner& p : FoldPartners()) {
      if (test(p.cp, std::string_view(p.category, 2))) set.Add(p.byte);
    }
  }
  return set;
}

template <typename Test>
ByteSet CodePointSet(Test test, bool fold) {
  return SetOf([&](char32_t c, std::string_view) { return test(c); }, fold);
}

// ASCII classes as pairs of first and last characters.
ByteSet RangesSet(std::string_view ranges, bool fold) {
  return CodePointSet(
      [ranges](char32_t c) {
        // Reads two characters at a time, both ends included: "09AFaf" gives 0 to 9, A to F and a
        // to f. A single character is written twice, as in "__".
        for (std::size_t i = 0; i + 1 < ranges.size(); i += 2) {
          if (c >= static_cast<uint8_t>(ranges[i]) && c <= static_cast<uint8_t>(ranges[i + 1]))
            return true;
        }
        return false;
      },
      fold);
}

using namespace std::string_view_literals;

// Spaces holds tab to newline, form feed to carriage return, and space to space, so \s leaves out
// the vertical tab. [:space:] below runs from tab to carriage return without that gap and takes
// it.
constexpr std::string_view Digits = "09", Spaces = "\t\n\f\r  ", WordCharacters = "09AZaz__";

// The POSIX class [:name:], ASCII-only as RE2 has it.
bool PosixClass(std::string_view name, ByteSet& out, bool fold) {
  // The entries that begin with \0 need the sv suffix: made from a plain literal, a string_view
  // would end at that zero and hold no ranges.
  static constexpr std::string_view Classes[][2] = {{"alnum", "09AZaz"},
                                                    {"alpha", "AZaz"},
                                                    {"ascii", "\0\x7F"sv},
                                                    {"blank", "\t\t  "},
                                                    {"cntrl", "\0\x1F\x7F\x7F"sv},
                                                    {"digit", Digits},
                                                    {"graph", "!~"},
                                                    {"lower", "az"},
                                                    {"print", " ~"},
                                                    {"punct", "!/:@[`{~"},
                                                    {"space", "\t\r  "},
                                                    {"upper", "AZ"},
                                                    {"word", WordCharacters},
                                                    {"xdigit", "09AFaf"}};
  bool negate = !name.empty() && name[0] == '^';
  if (negate) name.remove_prefix(1);
  for (const auto& [known, ranges] : Classes) {
    if (name != known) continue;
    ByteSet set = RangesSet(ranges, fold);
    // Inverted before the merge, so [a[:^digit:]] adds the non-digits and leaves what out already
    // holds alone.
    if (negate) set.Invert();
    out.Merge(set);
    return true;
  }
  return false;
}

// \p{name}: the general categories RE2 knows, of one or two letters, and Any.
bool CategoryClass(std::string_view name, ByteSet& set, bool fold) {
  static constexpr std::string_view Known[] = {
      "C",  "L",  "M",  "N",  "P",  "S",  "Z",  "Cc", "Cf", "Co", "Cs", "Ll",
      "Lm", "Lo", "Lt", "Lu", "Mc", "Me", "Mn", "Nd", "Nl", "No", "Pc", "Pd",
      "Pe", "Pf", "Pi", "Po", "Ps", "Sc", "Sk", "Sm", "So", "Zl", "Zp", "Zs"};
  if (name == "Any") {
    // Relies on set being empty on entry, as ClassEscape passes it: only then does inverting give
    // all 256 bytes.
    set.Invert();
    return true;
  }
  if (std::find(std::begin(Known), std::end(Known), name) == std::end(Known)) return false;
  set = SetOf(
      [&](char32_t, std::string_view category) {
        // One letter takes every category that begins with it, so L takes Lu and Ll alike; two
        // letters must match exactly.
        return name.size() == 1 ? category[0] == name[0] : category == name;
      },
      fold);
  return true;
}

bool IsNameByte(uint8_t c) {
  if (c < 0x80) return IsRegexWordByte(c);
  char kind = GlyphCategory(c)[0];
  return kind == 'L' || kind == 'M' || kind == 'N' || std::string_view(GlyphCategory(c)) == "Pc";
}

// Alternation takes these by value and Concat by reference, so (?i) reaches the later branches of
// its group and ends with the group. In (a(?i)b|c)d, parsed case-sensitively, b and c are folded
// but a and d are not.
struct Flags {
  bool fold;
  bool ungreedy;
};

// Good for one Run: that clears the tree's nodes, but weights_, i_ and error_ start out fresh only
// with a new object. Nodes refer to each other by index, since the vector may move them as it
// grows.
class Parser {
 public:
  Parser(std::string_view pattern, RegexTree& tree) : p_(pattern), n_(pattern.size()), t_(tree) {}

  std::string Run(bool fold) {
    t_.nodes.clear();
    int root = Alternation(Flags{fold, false});
    // The outermost Alternation takes "|" itself and Concat takes all else but ")", so text left
    // over without an error begins with a ")" that no group opened.
    if (error_.empty() && i_ < n_) Fail("unexpected ): ", p_);
    t_.root = root;
    return error_;
  }

 private:
  int Fail(std::string_view what, std::string_view arg = {}) {
    // The first message is kept, being the one nearest the cause. The -1 lets a reader report and
    // return in one statement.
    if (error_.empty()) {
      error_ = what;
      error_ += arg;
    }
    return -1;
  }

  int Add(RegexNode node, int weight = 1) {
    // Both vectors grow together, so weights_[k] belongs to nodes[k]. Kids are added before their
    // parent, whose weight is worked out from theirs.
    t_.nodes.push_back(std::move(node));
    weights_.push_back(weight);
    return static_cast<int>(t_.nodes.size()) - 1;
  }

  int Literal(char32_t cp, const Flags& f) {
    // Starts from a code point, as an escape gives it. If no byte stands for that code point, nor
    // for a case partner when folding, the set is empty and the node matches nothing.
    return SetNode(CodePointSet([cp](char32_t c) { return c == cp; }, f.fold));
  }

  // A character as typed: the byte, and its case partners.
  int Typed(uint8_t c, const Flags& f) {
    ByteSet set;
    set.Add(c);
    if (f.fold) {
      // Partners are listed both ways: the bytes whose partner c is are c's.
      char32_t cp = RegexCodePoint(c);
      for (const FoldPartner& p : FoldPartners()) {
        if (p.cp == cp) set.Add(p.byte);
      }
    }
    return SetNode(set);
  }

  int SetNode(const ByteSet& set) {
    RegexNode node;
    node.kind = RegexNode::Bytes;
    node.set = set;
    return Add(std::move(node));
  }

  int AssertNode(RegexAssertion a) {
    RegexNode node;
    node.kind = RegexNode::Assert;
    node.assertion = a;
    return Add(std::move(node));
  }

  int Joined(RegexNode::Kind kind, std::vector<int> kids) {
    // A single kid is handed back as it is, so the group in (a) leaves no node of its own. No kids
    // at all give an Empty node, as for the second branch of "a|".
    if (kids.size() == 1) return kids[0];
    RegexNode node;
    node.kind = kids.empty() ? RegexNode::Empty : kind;
    int weight = 1;
    // The largest weight, not the sum: side by side, counts do not multiply.
    for (int k : kids) weight = std::max(weight, weights_[k]);
    node.kids = std::move(kids);
    return Add(std::move(node), weight);
  }

  int Alternation(Flags f) {
    std::vector<int> kids;
    for (;;) {
      int kid = Concat(f);
      if (kid < 0) return -1;
      kids.push_back(kid);
      if (i_ >= n_ || p_[i_] != '|') break;
      ++i_;
    }
    return Joined(RegexNode::Alternate, std::move(kids));
  }

  // The length of the counted repetition "{n}", "{n,}" or "{n,m}" at i, with
  // its counts; 0 when the "{" there is a plain character.
  std::size_t Braces(std::size_t i, int& min, int& max) const {
    // For "{3,5}" this sets min 3 and max 5 and returns 5, the length with both braces; "{3}" sets
    // both to 3, and "{3,}" leaves max at -1 for no limit. "{,5}" has no first count and returns
    // 0. The counts may be written even then, so they mean something only with a length above 0.
    std::size_t j = i + 1;
    auto number = [&](int& out) {
      std::size_t first = j;
      long long v = 0;
      while (j < n_ && IsDigit(p_[j]) && j - first < 9) v = v * 10 + (p_[j++] - '0');
      out = static_cast<int>(v);
      // RE2 takes no count with a leading zero ("{01}" is four characters).
      bool leadingZero = j - first > 1 && p_[first] == '0';
      // The loop stops after nine digits, which fit an int; a tenth fails this test, and the "{"
      // is then a plain character.
      return j > first && !leadingZero && (j >= n_ || !IsDigit(p_[j]));
    };
    if (!number(min)) return 0;
    max = min;
    if (j < n_ && p_[j] == ',') {
      ++j;
      max = -1;
      if (j < n_ && p_[j] != '}' && !number(max)) return 0;
    }
    return j < n_ && p_[j] == '}' ? j + 1 - i : 0;
  }

  int Concat(Flags& f) {
    std::vector<int> kids;
    bool repeatable = false;
    std::size_t lastOp = std::string_view::npos;
    while (i_ < n_ && p_[i_] != '|' && p_[i_] != ')') {
      char c = p_[i_];
      // These defaults are those of "*"; "+" raises min and "?" lowers max below, while Braces
      // sets both.
      int min = 0, max = -1;
      std::size_t braces = c == '{' ? Braces(i_, min, max) : 0;
      if (c == '*' || c == '+' || c == '?' || braces) {
        std::size_t opStart = i_;
        if (c == '+') min = 1;
        if (c == '?') max = 1;
        i_ += braces ? braces : 1;
        bool lazy = i_ < n_ && p_[i_] == '?';
        if (lazy) ++i_;
        std::string_view op = p_.substr(opStart, i_ - opStart);
        if (!repeatable) return Fail("no argument for repetition operator: ", op);
        // lastOp is set only while the previous item was itself a repetition, so "a**" fails and
        // quotes "**". The "?" of "a*?" does not come this far, as it was taken above as the lazy
        // mark.
        if (lastOp != std::string_view::npos) {
          return Fail("bad repetition operator: ", p_.substr(lastOp, i_ - lastOp));
        }
        if (braces && (min > MaxRepeat || max > MaxRepeat || (max >= 0 && max < min))) {
          return Fail("invalid repetition size: ", op.substr(0, braces));
        }
        int kid = kids.back();
        int weight = weights_[kid];
        if (braces) {
          // Nested counts multiply: (a{10}){100} reaches 1000 and passes, (a{10}){101} reaches
          // 1010 and fails. With no upper limit min is what counts, and {0} counts as 1. Both
          // factors are at most MaxRepeat here, so the product fits an int.
          weight *= std::max(1, max >= 0 ? max : min);
          if (weight > MaxRepeat) return Fail("invalid repetition size: ", op.substr(0, braces));
        }
        RegexNode node;
        node.kind = RegexNode::Repeat;
        node.min = min;
        node.max = max;
        // Greedy when exactly none or both of the lazy mark and the U flag are present: under
        // (?U), "a*" is lazy and "a*?" greedy.
        node.greedy = lazy == f.ungreedy;
        node.kids = {kid};
        // Takes the place of the last kid, so in "ab*" only b is repeated.
        kids.back() = Add(std::move(node), weight);
        lastOp = opStart;
        continue;
      }
      lastOp = std::string_view::npos;
      if (c == '\\' && i_ + 1 < n_ && p_[i_ + 1] == 'Q') {
        i_ += 2;
        // Up to \E, or the pattern's end if there is none, every byte stands for itself, "|" and
        // ")" included. Each becomes a kid of its own, so \Qab\E* repeats only b.
        while (i_ < n_ && !(p_[i_] == '\\' && i_ + 1 < n_ && p_[i_ + 1] == 'E')) {
          kids.push_back(Typed(static_cast<uint8_t>(p_[i_++]), f));
          repeatable = true;
        }
        if (i_ < n_) i_ += 2;
        continue;
      }
      if (c == '(') {
        Flags inner = f;
        bool flagsOnly = false;
        if (i_ + 1 < n_ && p_[i_ + 1] == '?') {
          if (!GroupStart(inner, flagsOnly)) return -1;
        } else {
          ++i_;
        }
        // Flags take no place: a repetition after them repeats what came before.
        if (flagsOnly) {
          f = inner;
          continue;
        }
        if (++depth_ > MaxDepth) return Fail("expression nests too deeply");
        int kid = Alternation(inner);
        --depth_;
        if (kid < 0) return -1;
        if (i_ >= n_) return Fail("missing ): ", p_);
        ++i_;
        kids.push_back(kid);
        repeatable = true;
        continue;
      }
      int atom = Atom(f);
      if (atom < 0) return -1;
      kids.push_back(atom);
      repeatable = true;
    }
    return Joined(RegexNode::Concat, std::move(kids));
  }

  // After "(?": a name, or flags then ":" or ")" (flagsOnly: they go on to the group's end).
  bool GroupStart(Flags& f, bool& flagsOnly) {
    std::size_t start = i_;
    std::size_t j = i_ + 2;
    auto bad = [&](std::size_t end) {
      Fail("invalid perl operator: ", p_.substr(start, end - start));
      return false;
    };
    bool named = j + 1 < n_ && p_[j] == 'P' && p_[j + 1] == '<';
    if (j < n_ && p_[j] == 'P' && !named) return bad(j + 1);
    if (j < n_ && p_[j] == '<' && j + 1 < n_ && p_[j + 1] != '=' && p_[j + 1] != '!') {
      named = true;
      // Steps back onto the "?", so that j + 2 is the first byte of the name here as it is for
      // "(?P<".
      --j;
    } else if (j < n_ && p_[j] == '<') {
      return bad(j + 1);
    }
    if (named) {
      std::size_t close = p_.find('>', j + 2);
      if (close == std::string_view::npos) {
        Fail("invalid named capture group: ", p_.substr(start));
        return false;
      }
      // The name is checked and then dropped; the tree keeps no trace of it, and the group parses
      // on like a plain one.
      std::string_view name = p_.substr(j + 2, close - j - 2);
      if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
            return IsNameByte(static_cast<uint8_t>(c));
          })) {
        Fail("invalid named capture group: ", p_.substr(start, close + 1 - start));
        return false;
      }
      i_ = close + 1;
      return true;
    }
    bool negated = false, flagSinceMinus = false;
    for (; j < n_; ++j) {
      char c = p_[j];
      if (c == ':' || c == ')') {
        // A minus needs a flag after it: (?i-) is refused, (?-i) and (?i-U) are not. The flags m
        // and s are accepted below but change nothing.
        if (negated && !flagSinceMinus) return bad(j + 1);
        i_ = j + 1;
        flagsOnly = c == ')';
        return true;
      }
      if (c == '-') {
        if (negated) return bad(j + 1);
        negated = true;
        continue;
      }
      if (c == 'i') {
        f.fold = !negated;
      } else if (c == 'U') {
        f.ungreedy = !negated;
      } else if (c != 'm' && c != 's') {
        return bad(j + 1);
      }
      flagSinceMinus = negated;
    }
    return bad(n_);
  }

  int Atom(const Flags& f) {
    char c = p_[i_];
    if (c == '[') return Class(f);
    if (c == '.') {
      ++i_;
      ByteSet all;
      // Inverting the empty set makes "." take every byte, newline included.
      all.Invert();
      return SetNode(all);
    }
    if (c == '^' || c == '$') {
      ++i_;
      return AssertNode(c == '^' ? AtLineStart : AtLineEnd);
    }
    if (c != '\\') {
      ++i_;
      return Typed(static_cast<uint8_t>(c), f);
    }
    if (i_ + 1 >= n_) return Fail("trailing \\");
    switch (p_[i_ + 1]) {
      case 'b':
        i_ += 2;
        return AssertNode(AtWordBoundary);
      case 'B':
        i_ += 2;
        return AssertNode(NotAtWordBoundary);
      case 'A':
        i_ += 2;
        return AssertNode(AtLineStart);
      case 'z':
        i_ += 2;
        return AssertNode(AtLineEnd);
      default:
        break;
    }
    if (IsClassEscape(p_[i_ + 1])) {
      ByteSet set;
      if (!ClassEscape(set, f)) return -1;
      return SetNode(set);
    }
    char32_t cp;
    if (!SingleEscape(cp)) return -1;
    return Literal(cp, f);
  }

  static bool IsClassEscape(char c) {
    return c == 'd' || c == 'D' || c == 's' || c == 'S' || c == 'w' || c == 'W' || c == 'p' ||
           c == 'P';
  }

  // \d \s \w, their negations, \p and \P at i; added to set.
  bool ClassEscape(ByteSet& set, const Flags& f) {
    std::size_t start = i_;
    char c = p_[i_ + 1];
    // Kept apart from set, since a negation must apply to this escape alone: [a\D] is a together
    // with the non-digits.
    ByteSet own;
    bool negate = c >= 'A' && c <= 'Z';
    char lower = static_cast<char>(negate ? c + 32 : c);
    if (lower == 'p') {
      std::size_t j = i_ + 2;
      auto bad = [&](std::size_t end) {
        Fail("invalid character class range: ", p_.substr(start, end - start));
        return false;
      };
      if (j >= n_) return bad(n_);
      std::string_view name;
      if (p_[j] == '{') {
        std::size_t close = p_.find('}', j);
        if (close == std::string_view::npos) return bad(n_);
        name = p_.substr(j + 1, close - j - 1);
        // The cursor moves before the name is looked up, so that an unknown name is reported with
        // the whole escape quoted.
        i_ = close + 1;
      } else {
        name = p_.substr(j, 1);
        i_ = j + 1;
      }
      if (!name.empty() && name[0] == '^') {
        // Two negations cancel, so \P{^Lu} is \p{Lu}.
        negate = !negate;
        name.remove_prefix(1);
      }
      if (!CategoryClass(name, own, f.fold)) return bad(i_);
    } else {
      i_ += 2;
      own = RangesSet(lower == 'd' ? Digits : lower == 's' ? Spaces : WordCharacters, f.fold);
    }
    // Folded, then negated, as RE2 has it: (?i)\W does not take k for the Kelvin sign.
    if (negate) own.Invert();
    set.Merge(own);
    return true;
  }

  // An escape that stands for one character, at i.
  bool SingleEscape(char32_t& cp) {
    std::size_t start = i_;
    auto bad = [&](std::size_t end) {
      Fail("invalid escape sequence: ", p_.substr(start, std::min(end, n_) - start));
      return false;
    };
    // Reached from a class that ends in a backslash; Atom has checked for this before it calls.
    if (i_ + 1 >= n_) {
      Fail("trailing \\");
      return false;
    }
    char c = p_[i_ + 1];
    auto octal = [&](std::size_t at) { return at < n_ && p_[at] >= '0' && p_[at] <= '7'; };
    // \0 may stand alone, but \1 to \7 need a second octal digit, so \1 is an error and not a back
    // reference. Up to three digits are read: \012 is 0, then 1, then 1 * 8 + 2 = 10.
    if (c == '0' || (c >= '1' && c <= '7' && octal(i_ + 2))) {
      std::size_t j = i_ + 1;
      cp = 0;
      for (int k = 0; k < 3 && octal(j); ++k) cp = cp * 8 + static_cast<char32_t>(p_[j++] - '0');
      i_ = j;
      return true;
    }
    if (c == 'x') {
      std::size_t j = i_ + 2;
      if (j < n_ && p_[j] == '{') {
        char32_t v = 0;
        bool tooBig = false;
        std::size_t first = ++j;
        for (; j < n_ && HexValue(p_[j]) >= 0; ++j) {
          v = v * 16 + static_cast<char32_t>(HexValue(p_[j]));
          tooBig = tooBig || v > 0x10FFFF;
          // Held just above the last code point, so that any number of further digits cannot
          // overflow v and wrap it back into range.
          if (tooBig) v = 0x110000;
        }
        if (j >= n_ || p_[j] != '}' || j == first) return bad(j + 1);
        if (tooBig) return bad(j);
        cp = v;
        i_ = j + 1;
        return true;
      }
      if (j >= n_ || HexValue(p_[j]) < 0) return bad(j + 1);
      if (j + 1 >= n_ || HexValue(p_[j + 1]) < 0) return bad(j + 2);
      cp = static_cast<char32_t>(HexValue(p_[j]) * 16 + HexValue(p_[j + 1]));
      i_ = j + 2;
      return true;
    }
    static constexpr std::string_view Controls = "a\af\ft\tn\nr\rv\v";
    std::size_t at = Controls.find(c);
    // Letters sit at even places, each followed by its control character. An odd hit means the
    // pattern has the control character itself after the backslash, which is no letter escape.
    if (at != std::string_view::npos && at % 2 == 0) {
      cp = static_cast<uint8_t>(Controls[at + 1]);
      i_ += 2;
      return true;
    }
    auto b = static_cast<uint8_t>(c);
    if (b < 0x80 && b != '\n' && !IsAsciiAlnum(c)) {
      cp = b;
      i_ += 2;
      return true;
    }
    return bad(i_ + 2);
  }

  // One character of a class: a byte as typed, or an escape.
  bool ClassCharacter(char32_t& cp) {
    if (p_[i_] == '\\') return SingleEscape(cp);
    cp = RegexCodePoint(static_cast<uint8_t>(p_[i_++]));
    return true;
  }

  int Class(const Flags& f) {
    std::size_t start = i_++;
    bool negate = i_ < n_ && p_[i_] == '^';
    if (negate) ++i_;
    ByteSet set;
    for (bool first = true;; first = false) {
      if (i_ >= n_) return Fail("missing ]: ", p_.substr(start));
      char c = p_[i_];
      // A "]" right after "[" or "[^" is a plain character, so []a] takes "]" and a.
      if (c == ']' && !first) {
        ++i_;
        break;
      }
      if (c == '[' && i_ + 1 < n_ && p_[i_ + 1] == ':') {
        std::size_t close = p_.find(":]", i_ + 2);
        // With no ":]" further on, the "[" is a plain character of the class.
        if (close != std::string_view::npos) {
          if (!PosixClass(p_.substr(i_ + 2, close - i_ - 2), set, f.fold)) {
            return Fail("invalid character class range: ", p_.substr(i_, close + 2 - i_));
          }
          i_ = close + 2;
          continue;
        }
      }
      if (c == '\\' && i_ + 1 < n_ && IsClassEscape(p_[i_ + 1])) {
        if (!ClassEscape(set, f)) return -1;
        continue;
      }
      std::size_t itemStart = i_;
      char32_t lo, hi;
      if (!ClassCharacter(lo)) return -1;
      hi = lo;
      // A "-" just before the "]" is plain, as in [a-]. Otherwise the range's far end must be a
      // single character: [a-\d] fails in SingleEscape.
      if (i_ + 1 < n_ && p_[i_] == '-' && p_[i_ + 1] != ']') {
        ++i_;
        if (!ClassCharacter(hi)) return -1;
        if (hi < lo) {
          return Fail("invalid character class range: ", p_.substr(itemStart, i_ - itemStart));
        }
      }
      // The ends are compared as code points, so a range can take bytes whose values do not lie
      // next to each other.
      set.Merge(CodePointSet([lo, hi](char32_t x) { return x >= lo && x <= hi; }, f.fold));
    }
    // Folding has been done by now, so with folding on [^k] leaves out K as well.
    if (negate) set.Invert();
    return SetNode(set);
  }

  std::string_view p_;
  std::size_t n_;
  std::size_t i_ = 0;
  RegexTree& t_;
  std::vector<int>
      weights_;  // of each node: the counts of the repetitions nested in it, multiplied
  std::string error_;
  int depth_ = 0;
};

}  // namespace

char32_t RegexCodePoint(uint8_t c) {
  // Filled on the first call and only read after that. Below 0x80 a byte is its own code point,
  // except '\n', which goes through the code page as the upper half does.
  static const std::array<char32_t, 256> table = [] {
    std::array<char32_t, 256> t{};
    for (int b = 0; b < 256; ++b)
      t[b] = b < 0x80 && b != '\n' ? b : Cp437ToUnicode(static_cast<uint8_t>(b));
    return t;
  }();
  return table[c];
}

// An empty result means success. After an error the tree may be incomplete and its root -1, so it
// must not be used.
std::string ParseRegex(std::string_view pattern, bool caseSensitive, RegexTree& tree) {
  return Parser(pattern, tree).Run(!caseSensitive);
}

}  // namespace tome
