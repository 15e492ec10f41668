// The colour schemes, which set the attribute bytes of screen/attributes.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "screen/attributes.h"

namespace tome {

inline constexpr int ColourSchemeCount = 19;

// Scheme 0 depends on the display, scheme 1 is the book's own.
void LoadColourScheme(uint8_t scheme);
void ChoosePromptAttr();
// The scheme a command-line parameter names: its first six characters read as
// a whole number, 0 to 18.
std::optional<uint8_t> ColourOption(std::string_view param);
// Picks the scheme at start, with the command-line option (AnswerCommandLine
// has refused a parameter that names none).
void InitColours();

}  // namespace tome
