// terminfo's parameterized strings expanded as curses' tiparm expands them,
// without curses: a frame asks for hundreds of moves and colours.
#pragma once

#include <string>
#include <string_view>

namespace tome {

// The capability with parameters 1 and 2 (the others 0), in the whole of
// terminfo's language and termcap's strings without %p as well. The reader
// passes numbers only, so a %s shows an empty string. Empty where the
// expansion would pass 16 KiB.
std::string ExpandCapability(std::string_view capability, int first, int second);

}  // namespace tome
