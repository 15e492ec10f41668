// File names as the user types them in the reader, and as the system takes them.
#pragma once

#include <string>
#include <string_view>

namespace tome {

// The path for a typed name: a leading "~/" stands for the home folder
// ($HOME; kept as typed when that is not set), and the characters from 127
// up, code page 437 in the reader, are spelled in UTF-8 as file names on
// Linux are.
std::string HostPath(std::string_view typed);

}  // namespace tome
