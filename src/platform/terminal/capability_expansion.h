// terminfo's parameterized strings expanded in place: a frame asks for hundreds
// of moves and colours, and curses parses the string again for every one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tome {

// The capability with parameters 1 and 2 (the others 0), as curses' tiparm
// expands it; nullopt where it uses what is left to curses: string parameters,
// variables, printf flags or widths, and termcap's parameters without %p.
std::optional<std::string> ExpandCapability(std::string_view capability, int first, int second);

}  // namespace tome
