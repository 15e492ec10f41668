// Searching by pattern, forward and back, as less does: "/" and "?" ask for a
// regular expression (pattern.h) and search the whole book from the page;
// N repeats the last of them in its own direction, U the other way.
#pragma once

#include "platform/short_string.h"

namespace tome {

// The pattern as typed, and the direction of the last "/" or "?".
inline String255 PatternString;
inline bool PatternForward = true;
// The line of the last pattern match; a repeat goes on from there while the page shows it.
inline int PatternMatchLine = 0;

void InitPatternSearch();
// "/" and "?".
void FindPatternForward();
void FindPatternBack();
// N and U.
void RepeatPattern();
void RepeatPatternOtherWay();

}  // namespace tome
