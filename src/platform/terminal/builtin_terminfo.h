// The description of an ANSI terminal that the reader carries (builtin.terminfo,
// compiled at build time), for a TERM that the terminfo folders do not describe.
#pragma once

#include <cstddef>
#include <string>

namespace tome {

// The compiled entry and its place inside a terminfo folder.
extern const char BuiltInTerminfoPath[];
extern const unsigned char BuiltInTerminfoEntry[];
extern const std::size_t BuiltInTerminfoSize;

// The terminal name the built-in description goes by.
inline constexpr const char* BuiltInTerminalName = "tome-ansi";

// While it lives, terminfo finds the built-in description under
// BuiltInTerminalName: a private copy in a fresh temporary folder that TERMINFO
// names. setupterm() reads a description whole, so the copy is needed only
// around it; afterwards the folder and TERMINFO go.
class BuiltInTerminfo {
 public:
  BuiltInTerminfo();
  ~BuiltInTerminfo();
  BuiltInTerminfo(const BuiltInTerminfo&) = delete;
  BuiltInTerminfo& operator=(const BuiltInTerminfo&) = delete;

 private:
  std::string folder_;
  bool hadTerminfo_ = false;
  std::string terminfo_;
};

}  // namespace tome
