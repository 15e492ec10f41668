// The description of an ANSI terminal that the reader carries (builtin.terminfo),
// for a TERM that the terminfo folders do not describe. The reader reads its
// source itself rather than through curses, which would want the entry compiled
// in a folder: so it serves where nothing can be written.
#pragma once

#include <cstddef>

namespace tome {

// builtin.terminfo as it is written, ending in a NUL.
extern const unsigned char BuiltInTerminfoSource[];
// The same compiled by tic, and its place inside a terminfo folder.
extern const char BuiltInTerminfoPath[];
extern const unsigned char BuiltInTerminfoEntry[];
extern const std::size_t BuiltInTerminfoSize;

// The terminal name the built-in description goes by.
inline constexpr const char* BuiltInTerminalName = "tome-ansi";

// One capability of the built-in description by its terminfo name, answered as
// tigetflag, tigetnum and tigetstr answer an absent one: false, -1, null.
bool BuiltInFlag(const char* name);
int BuiltInNumber(const char* name);
const char* BuiltInString(const char* name);

}  // namespace tome
