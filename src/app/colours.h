// The colour schemes, which set the attribute bytes of screen/attributes.h.
#pragma once

#include <cstdint>

#include "screen/attributes.h"

namespace tome {

inline constexpr int ColourSchemeCount = 19;

// Scheme 0 depends on the display, scheme 1 is the book's own.
void LoadColourScheme(uint8_t scheme);
void ChoosePromptAttr();
// Picks the scheme at start, with the command-line option; may end the process.
void InitColours();

}  // namespace tome
