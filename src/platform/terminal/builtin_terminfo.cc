#include "platform/terminal/builtin_terminfo.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tome {

namespace {

// One field of the description: a flag (no value), a number (after #) or a
// string (after =, its escapes decoded); cancelled ones (name@) are left out.
struct Capability {
  std::string_view name;
  char kind = 0;  // 0, '#' or '='
  std::string value;
};

// The value of a string field as terminfo(5) writes it: \E or \e for Esc, ^X
// for a control character, the C-like backslash escapes, \0 and \nnn in octal.
std::string Unescaped(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char ch = s[i];
    if (ch == '^' && i + 1 < s.size()) {
      char next = s[++i];
      out += next == '?' ? '\x7f' : static_cast<char>(next & 0x1f);
    } else if (ch == '\\' && i + 1 < s.size()) {
      char next = s[++i];
      if (next >= '0' && next <= '7') {
        int value = 0;
        for (int digits = 0; digits < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++digits) {
          value = value * 8 + (s[i++] - '0');
        }
        --i;
        // A NUL would end the string, so \0 stands for 0200, as in curses.
        out += static_cast<char>(value == 0 ? 0200 : value);
        continue;
      }
      constexpr std::string_view from = "Eenlrtbfs", to = "\x1b\x1b\n\n\r\t\b\f ";
      std::size_t at = from.find(next);
      out += at == std::string_view::npos ? next : to[at];
    } else {
      out += ch;
    }
  }
  return out;
}

// The fields after the names, each up to an unescaped comma; comment lines
// (#) and the line breaks between fields are left out.
std::vector<Capability> ReadSource() {
  std::string_view source(reinterpret_cast<const char*>(BuiltInTerminfoSource));
  std::vector<Capability> capabilities;
  bool names = true;
  std::size_t start = std::string_view::npos;
  for (std::size_t i = 0; i < source.size(); ++i) {
    char ch = source[i];
    if (start == std::string_view::npos) {
      if (ch == '#' && (i == 0 || source[i - 1] == '\n')) {
        i = source.find('\n', i);
        if (i == std::string_view::npos) break;
      } else if (ch != ' ' && ch != '\t' && ch != '\n') {
        start = i;
      }
      if (start == std::string_view::npos) continue;
    }
    if (ch == '\\' || ch == '^') {
      ++i;  // the escaped character is no separator
    } else if (ch == ',') {
      std::string_view field = source.substr(start, i - start);
      start = std::string_view::npos;
      if (std::exchange(names, false) || field.ends_with('@')) continue;
      std::size_t value = field.find_first_of("#=");
      Capability c{field.substr(0, value), 0, {}};
      if (value != std::string_view::npos) {
        c.kind = field[value];
        c.value = Unescaped(field.substr(value + 1));
      }
      capabilities.push_back(std::move(c));
    }
  }
  return capabilities;
}

const Capability* Find(const char* name, char kind) {
  static const std::vector<Capability> capabilities = ReadSource();
  for (const Capability& c : capabilities) {
    if (c.kind == kind && c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace

bool BuiltInFlag(const char* name) {
  return Find(name, 0) != nullptr;
}

int BuiltInNumber(const char* name) {
  const Capability* c = Find(name, '#');
  if (c == nullptr) return -1;
  // Decimal, or octal or hexadecimal as in C.
  return static_cast<int>(std::strtol(c->value.c_str(), nullptr, 0));
}

const char* BuiltInString(const char* name) {
  const Capability* c = Find(name, '=');
  return c == nullptr ? nullptr : c->value.c_str();
}

}  // namespace tome
