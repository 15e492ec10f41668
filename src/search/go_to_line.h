// G: a jump to a line of the book by its number, or by a percentage of it.
#pragma once

#include <optional>
#include <string_view>

namespace tome {

// The line an answer to "Go to line or %:" names ("120", "35%", " 12.5 % "),
// or nothing when it names none of the book's lines.
std::optional<int> LineForAnswer(std::string_view answer);
void GoToLineOrPercent();

}  // namespace tome
