#include "platform/terminal/capability_expansion.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <utility>

namespace tome {

namespace {

// No terminal's expansion comes near this; a string that would pass it (a
// width of 10,000 many times over) expands to nothing.
constexpr std::size_t MostOutput = 16384;

// Curses' stack: a push beyond its 20 places is lost, a pop of nothing is 0.
// Termcap's strings have their parameters written into its first two places.
class Stack {
 public:
  void Push(int value) {
    if (size_ < values_.size()) values_[size_++] = value;
  }
  int Pop() { return size_ > 0 ? values_[--size_] : 0; }
  int& operator[](std::size_t place) { return values_[place]; }

 private:
  std::array<int, 20> values_;
  std::size_t size_ = 0;
};

// What stands between a % and its operation, as curses passes it to printf:
// the flags # and space, - after a colon, a width and a precision.
struct Format {
  bool alternate = false;
  bool space = false;
  bool left = false;
  bool zero = false;
  int width = 0;
  int precision = -1;
  // Where a flag follows the width or the precision, which printf does not
  // take: from that flag to the operation, written out as printf writes it.
  std::size_t unknownAt = 0;
  bool unknown = false;
};

// Whether a format begins with c; most operations come straight after their %.
inline bool StartsFormat(char c) {
  return c <= ':' && (c >= '0' || c == ' ' || c == '#' || c == '.');
}

constexpr Format Plain;

// Reads the format from `at`, as curses does; returns where its operation is.
// A second precision or a width past 10,000 leaves the plain operation.
std::size_t ReadFormat(std::string_view s, std::size_t at, Format& f) {
  enum { Flags, Width, Precision } part = Flags;
  bool minusAllowed = false;
  bool wrong = false;
  int value = 0;
  for (; at < s.size(); ++at) {
    char c = s[at];
    if (c == 'c' || c == 'd' || c == 'o' || c == 'x' || c == 'X' || c == 's') break;
    if (c == ':') {
      minusAllowed = true;
      continue;
    }
    if (c == '-' && !minusAllowed) break;
    bool digit = c >= '0' && c <= '9';
    if (!digit && c != '.' && c != '#' && c != ' ' && c != '-') break;
    if (digit && value <= 10000) {
      value = value * 10 + (c - '0');
      wrong = wrong || value > 10000;
    }
    if (f.unknown) continue;
    if (c == '.') {
      wrong = wrong || part == Precision;
      part = Precision;
      f.precision = 0;
      value = 0;
    } else if (digit) {
      if (part == Flags && c == '0') {
        f.zero = true;
      } else if (part == Precision) {
        f.precision = value;
      } else {
        part = Width;
        f.width = value;
      }
    } else if (part != Flags) {
      f.unknown = true;
      f.unknownAt = at;
    } else {
      (c == '#' ? f.alternate : c == ' ' ? f.space : f.left) = true;
    }
  }
  if (wrong) f = Format{};
  return at;
}

// The expansion as it grows, in place while it is short, as a frame's are;
// past MostOutput it is given up.
class Output {
 public:
  void Add(char c) {
    if (!spilled_ && size_ < bytes_.size()) {
      bytes_[size_++] = c;
    } else {
      Spill(c);
    }
  }
  void Add(std::string_view s) {
    if (!spilled_ && s.size() <= bytes_.size() - size_) {
      std::copy(s.begin(), s.end(), bytes_.data() + size_);
      size_ += s.size();
      return;
    }
    for (char c : s) Add(c);
  }
  void Pad(int count, char c) {
    for (; count > 0 && !full_; --count) Add(c);
  }
  // What printf writes for a conversion it does not know: the flags it
  // read, the width and precision, then the rest of the format as it stands.
  void AddUnknown(const Format& f, std::string_view s, std::size_t end) {
    Add('%');
    if (f.alternate) Add('#');
    if (f.space) Add(' ');
    if (f.left) Add('-');
    if (f.zero && !f.left) Add('0');
    if (f.width != 0) AddNumber(f.width);
    if (f.precision >= 0) {
      Add('.');
      AddNumber(f.precision);
    }
    for (std::size_t at = f.unknownAt; at <= end && at < s.size(); ++at) {
      if (s[at] != ':') Add(s[at]);
    }
  }
  void AddNumber(int value) { AddNumber(Plain, value, 'd'); }
  // printf's %d, %o, %x and %X of the value under the format.
  // %d of a number not negative, as every row, column and colour is.
  void AddDecimal(unsigned value) {
    char digits[10];
    char* first = digits + sizeof digits;
    do {
      *--first = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    Add(std::string_view(first, static_cast<std::size_t>(digits + sizeof digits - first)));
  }
  void AddNumber(const Format& f, int value, char op) {
    char digits[12];
    char* end = digits + sizeof digits;
    char* first = end;
    unsigned magnitude = static_cast<unsigned>(value);
    if (op == 'd' && value < 0) magnitude = 0u - magnitude;
    unsigned base = op == 'd' ? 10 : op == 'o' ? 8 : 16;
    const char* numerals = op == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    for (unsigned rest = magnitude; rest != 0; rest /= base) *--first = numerals[rest % base];
    int count = static_cast<int>(end - first);
    int zeros = f.precision < 0 ? (count == 0 ? 1 : 0) : f.precision - count;
    if (op == 'o' && f.alternate && zeros <= 0 && (count == 0 || *first != '0')) zeros = 1;
    if (zeros < 0) zeros = 0;
    const char* prefix = op == 'd'                       ? (value < 0 ? "-"
                                                            : f.space ? " "
                                                                      : "")
                         : op == 'o'                     ? ""
                         : f.alternate && magnitude != 0 ? (op == 'X' ? "0X" : "0x")
                                                         : "";
    int prefixSize = static_cast<int>(std::string_view(prefix).size());
    int padding = f.width - prefixSize - zeros - count;
    if (!f.left && !(f.zero && f.precision < 0)) Pad(padding, ' ');
    Add(prefix);
    if (!f.left && f.zero && f.precision < 0) Pad(padding, '0');
    Pad(zeros, '0');
    Add(std::string_view(first, static_cast<std::size_t>(count)));
    if (f.left) Pad(padding, ' ');
  }
  std::string Take() {
    if (full_) return {};
    return spilled_ ? std::move(longer_) : std::string(bytes_.data(), size_);
  }

 private:
  void Spill(char c) {
    if (!spilled_) longer_.assign(bytes_.data(), size_);
    spilled_ = true;
    if (longer_.size() < MostOutput) {
      longer_ += c;
    } else {
      full_ = true;
    }
  }

  std::array<char, 64> bytes_;
  std::size_t size_ = 0;
  bool spilled_ = false;
  std::string longer_;
  bool full_ = false;
};

// From just after a %t whose condition failed, or a %e reached, to just after
// the %e (only `orElse`) or the %; that ends the branch, nested %? skipped.
// Any character after a % is passed over with it, as curses does.
std::size_t SkipBranch(std::string_view s, std::size_t at, bool orElse) {
  int level = 0;
  while (at < s.size()) {
    if (s[at] == '%' && at + 1 < s.size()) {
      char op = s[++at];
      if (op == '?') {
        ++level;
      } else if (op == ';') {
        if (level == 0) return at + 1;
        --level;
      } else if (op == 'e' && orElse && level == 0) {
        return at + 1;
      }
    }
    ++at;
  }
  return at;
}

// How many parameters curses pushes before it starts, for a string of
// termcap's, which names none (no %p1..%p9): one for each pop of a value
// the string has not pushed itself, two at most. -1 for a terminfo string.
int TermcapParameters(std::string_view s) {
  int count = 0;
  int depth = -1;  // of what the string pushes itself
  auto pop = [&] {
    if (depth < 0 && count < 2) ++count;
  };
  std::size_t at = 0;
  while (at < s.size()) {
    if (s[at++] != '%') continue;
    if (at < s.size() && StartsFormat(s[at])) {
      Format f;
      at = ReadFormat(s, at, f);
    }
    switch (at < s.size() ? s[at] : '\0') {
      case 'd':
      case 'o':
      case 'x':
      case 'X':
      case 'c':
        pop();
        --depth;
        break;
      case 'l':
      case 's':
      case '!':
      case '~':
        pop();
        break;
      case 'p':
        if (++at < s.size() && s[at] >= '0' && s[at] <= '9') {
          if (s[at] != '0') return -1;
          ++depth;
        }
        break;
      case 'P':
        ++at;
        break;
      case 'g':
        ++depth;
        ++at;
        break;
      case '\'':
        ++depth;
        at += 2;
        break;
      case '{':
        ++depth;
        while (++at < s.size() && s[at] >= '0' && s[at] <= '9') {
        }
        break;
      case '+':
      case '-':
      case '*':
      case '/':
      case 'm':
      case 'A':
      case 'O':
      case '&':
      case '|':
      case '^':
      case '=':
      case '<':
      case '>':
        pop();
        --depth;
        break;
      default:
        break;
    }
    if (at < s.size()) ++at;
  }
  return count;
}

}  // namespace

std::string ExpandCapability(std::string_view s, int first, int second) {
  std::array<int, 9> parameters{first, second};
  // a..z, then A..Z; cleared when a string first names one.
  std::array<int, 52> variables;
  bool variablesCleared = false;
  Stack stack;
  // Curses reads no more parameters than a termcap string pops: the rest are 0.
  const int termcap = TermcapParameters(s);
  if (termcap == 0) parameters[0] = 0;
  if (termcap >= 0 && termcap < 2) parameters[1] = 0;
  for (int n = termcap - 1; n >= 0; --n) stack.Push(parameters[n]);
  bool incremented = false;
  Format custom;
  Output out;
  std::size_t at = 0;
  while (at < s.size()) {
    char c = s[at++];
    if (c != '%') {
      out.Add(c);
      continue;
    }
    const Format* format = &Plain;
    if (at < s.size() && StartsFormat(s[at])) {
      custom = Format{};
      at = ReadFormat(s, at, custom);
      format = &custom;
    }
    const Format& f = *format;
    if (at == s.size()) break;
    char op = s[at++];
    switch (op) {
      case '%':
        out.Add('%');
        break;
      case 'd':
      case 'o':
      case 'x':
      case 'X':
        if (f.unknown) {
          stack.Pop();
          out.AddUnknown(f, s, at - 1);
        } else if (int value = stack.Pop(); op == 'd' && value >= 0 && format == &Plain) {
          out.AddDecimal(static_cast<unsigned>(value));
        } else {
          out.AddNumber(f, value, op);
        }
        break;
      case 'c': {
        // A NUL would end the string in C, so curses sends 0200 for a 0, and
        // a value that is 0 in a byte ends the expansion there.
        int value = stack.Pop();
        if (value != 0 && static_cast<char>(value) == '\0') return out.Take();
        out.Add(static_cast<char>(value == 0 ? 0200 : value));
        break;
      }
      case 's':
        // The parameters are numbers, and a number is an empty string.
        stack.Pop();
        if (f.unknown) {
          out.AddUnknown(f, s, at - 1);
        } else {
          out.Pad(f.width, ' ');
        }
        break;
      case 'l':
        stack.Pop();
        stack.Push(0);
        break;
      case 'p':
        if (at < s.size()) {
          int n = s[at++] - '1';
          if (n >= 0 && n < 9) stack.Push(parameters[n]);
        }
        break;
      case 'P':
      case 'g':
        if (at < s.size()) {
          char name = s[at++];
          int* variable = name >= 'a' && name <= 'z'   ? &variables[name - 'a']
                          : name >= 'A' && name <= 'Z' ? &variables[26 + name - 'A']
                                                       : nullptr;
          if (variable != nullptr && !std::exchange(variablesCleared, true)) variables.fill(0);
          if (variable != nullptr && op == 'P') *variable = stack.Pop();
          if (variable != nullptr && op == 'g') stack.Push(*variable);
        }
        break;
      case '\'':
        // A character constant; the closing quote is passed over unseen.
        if (at < s.size()) stack.Push(static_cast<unsigned char>(s[at]));
        at = std::min(at + 2, s.size());
        break;
      case '{': {
        int value = 0;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
          value = static_cast<int>(static_cast<unsigned>(value) * 10 + (s[at++] - '0'));
        }
        stack.Push(value);
        if (at < s.size()) ++at;  // the closing brace, unseen
        break;
      }
      case '+':
      case '-':
      case '*':
      case '/':
      case 'm':
      case '&':
      case '|':
      case '^':
      case '=':
      case '>':
      case '<':
      case 'A':
      case 'O': {
        int y = stack.Pop();
        int x = stack.Pop();
        // Unsigned where a signed result could overflow, which C leaves undefined.
        auto u = [](int v) { return static_cast<unsigned>(v); };
        int result = op == '+'   ? static_cast<int>(u(x) + u(y))
                     : op == '-' ? static_cast<int>(u(x) - u(y))
                     : op == '*' ? static_cast<int>(u(x) * u(y))
                     : op == '/' ? (y == 0 || (y == -1 && x == INT_MIN) ? 0 : x / y)
                     : op == 'm' ? (y == 0 || y == -1 ? 0 : x % y)
                     : op == '&' ? x & y
                     : op == '|' ? x | y
                     : op == '^' ? x ^ y
                     : op == '=' ? x == y
                     : op == '>' ? x > y
                     : op == '<' ? x < y
                     : op == 'A' ? x && y
                                 : x || y;
        stack.Push(result);
        break;
      }
      case '!':
        stack.Push(!stack.Pop());
        break;
      case '~':
        stack.Push(~stack.Pop());
        break;
      case 'i':
        // Once only, however often it is said; termcap's pushed parameters
        // are overwritten in the stack's first two places, as curses does.
        if (!incremented) {
          for (int n : {0, 1})
            parameters[n] = static_cast<int>(static_cast<unsigned>(parameters[n]) + 1);
          if (termcap >= 0) {
            stack[0] = parameters[0];
            stack[1] = parameters[1];
          }
          incremented = true;
        }
        break;
      case 't':
        if (stack.Pop() == 0) at = SkipBranch(s, at, true);
        break;
      case 'e':
        at = SkipBranch(s, at, false);
        break;
      default:
        // %? and %; mark places only; curses passes over what it does not know.
        break;
    }
  }
  return out.Take();
}

}  // namespace tome
