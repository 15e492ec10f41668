// Whole numbers typed by the user or given on the command line, read as the
// run-time library reads them into a 16-bit integer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tome {

// Leading blanks, a sign, decimal digits or "$" and hexadecimal digits, and
// nothing after them; nothing when the text is not such a number or it does
// not fit.
std::optional<int16_t> ReadWholeNumber(std::string_view text);

}  // namespace tome
