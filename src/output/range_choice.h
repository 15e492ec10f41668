// The span question both output commands ask first, and the walk over the
// chosen span that they share.
#pragma once

#include <cstdint>

#include "platform/short_string.h"

namespace tome {

// Characters of a line's text that the output commands turn into something else.
inline constexpr uint8_t FormFeed = 12;
inline constexpr uint8_t Tilde = 126;

// Asks whole manuscript, section, screen or marked text; sets ChoiceKey,
// PromptKey (27: nothing chosen) and, unless cancelled, RangeFrom and RangeTo.
// The marked block stops following the view, whatever the answer.
void ChooseRange();

// The output text of a line of the span: LeftMargin blanks and the line's text
// with its colour codes. false for a screen-only ("-C-") text line, which is
// left out of every output.
bool OutputLineText(unsigned line, String255& text);

}  // namespace tome
