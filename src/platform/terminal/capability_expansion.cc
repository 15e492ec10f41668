#include "platform/terminal/capability_expansion.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstddef>

namespace tome {

namespace {

// Curses' stack: a push beyond its 20 places is lost, a pop of nothing is 0.
class Stack {
 public:
  void Push(int value) {
    if (size_ < values_.size()) values_[size_++] = value;
  }
  int Pop() { return size_ > 0 ? values_[--size_] : 0; }

 private:
  std::array<int, 20> values_;
  std::size_t size_ = 0;
};

// The expansion as it grows, in place: a string is made once, at the end.
class Output {
 public:
  void Add(char c) {
    if (size_ < bytes_.size()) bytes_[size_] = c;
    ++size_;
  }
  void Add(const char* from, const char* to) {
    while (from != to) Add(*from++);
  }
  void AddNumber(int value, int base, bool upper) {
    char digits[16];
    std::to_chars_result end = base == 10 ? std::to_chars(digits, digits + sizeof digits, value)
                                          : std::to_chars(digits, digits + sizeof digits,
                                                          static_cast<unsigned>(value), base);
    if (upper) {
      std::transform(digits, end.ptr, digits, [](char c) { return c >= 'a' ? c - 'a' + 'A' : c; });
    }
    Add(digits, end.ptr);
  }
  // Nothing where the expansion outgrew the room (no terminal's does): curses
  // expands it then.
  std::optional<std::string> Take() const {
    if (size_ > bytes_.size()) return std::nullopt;
    return std::string(bytes_.data(), size_);
  }

 private:
  std::array<char, 128> bytes_;
  std::size_t size_ = 0;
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

// Whether the capability names its parameters: without %p, curses pushes them
// all before it starts, for termcap's strings.
bool NamesParameters(std::string_view s) {
  bool operates = false;
  for (std::size_t at = 0; at + 1 < s.size(); ++at) {
    if (s[at] != '%') continue;
    char op = s[++at];
    if (op == 'p') return true;
    operates = operates || op != '%';
  }
  return !operates;
}

}  // namespace

std::optional<std::string> ExpandCapability(std::string_view s, int first, int second) {
  if (!NamesParameters(s)) return std::nullopt;
  std::array<int, 9> parameters{first, second};
  bool incremented = false;
  Stack stack;
  Output out;
  std::size_t at = 0;
  while (at < s.size()) {
    char c = s[at++];
    if (c != '%') {
      out.Add(c);
      continue;
    }
    if (at == s.size()) break;
    char op = s[at++];
    switch (op) {
      case '%':
        out.Add('%');
        break;
      case 'd':
        out.AddNumber(stack.Pop(), 10, false);
        break;
      case 'o':
        out.AddNumber(stack.Pop(), 8, false);
        break;
      case 'x':
      case 'X':
        out.AddNumber(stack.Pop(), 16, op == 'X');
        break;
      case 'c': {
        // A NUL would end the string in C, so curses sends 0200 for a 0; what
        // a larger value leaves of the string after its NUL is curses' to say.
        int value = stack.Pop();
        if (value != 0 && static_cast<char>(value) == '\0') return std::nullopt;
        out.Add(static_cast<char>(value == 0 ? 0200 : value));
        break;
      }
      case 'p':
        if (at < s.size()) {
          int n = s[at++] - '1';
          if (n >= 0 && n < 9) stack.Push(parameters[n]);
        }
        break;
      case '\'':
        // A character constant; the closing quote is passed over unseen.
        if (at < s.size()) stack.Push(static_cast<unsigned char>(s[at]));
        at = std::min(at + 2, s.size());
        break;
      case '{': {
        int value = 0;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') value = value * 10 + (s[at++] - '0');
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
        // Once only, however often it is said.
        if (!incremented) {
          ++parameters[0];
          ++parameters[1];
          incremented = true;
        }
        break;
      case 't':
        if (stack.Pop() == 0) at = SkipBranch(s, at, true);
        break;
      case 'e':
        at = SkipBranch(s, at, false);
        break;
      case '?':
      case ';':
        break;
      default:
        // Strings, variables and printf's flags and widths: curses knows them.
        return std::nullopt;
    }
  }
  return out.Take();
}

}  // namespace tome
