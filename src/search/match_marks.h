// Every match on the shown page, marked: the one a search found in FoundAttr,
// the others in MatchAttr, on every page the reader draws until a new search;
// and "match N of M" on the bottom row, counted after the page is shown.
#pragma once

#include <cstdint>
#include <vector>

#include "search/match_span.h"

namespace tome {

// What the marks show: the matches of the F text, or of the pattern, that the
// search marking them found, whatever is searched for since.
enum class MarkKind : uint8_t { None, Text, Pattern };

inline MarkKind MarkedMatches = MarkKind::None;
// The match the last search found: its line and where it lies there.
inline int FoundMatchLine = 0;
inline MatchSpan FoundMatch{0, 0};
// "match N of M" is on the bottom row.
inline bool MatchCountShown = false;

// Marks the matches of kind (FindUpper, or the pattern compiled last) on every
// page drawn from now on; call before ShowPage.
void MarkMatches(MarkKind kind, int line, MatchSpan found);
void ForgetMatches();
// The matches of the marks' kind in line's text.
void MatchesInLine(unsigned line, std::vector<MatchSpan>& spans);
// Marks the matches on screen row `row`, which shows line.
void PaintMatches(int line, int row);
// Counts the matches of lines first..last and writes "match N of M" on the
// bottom row, N the found match's; a key pressed first stops the count (false),
// and the key is left to be read.
bool CountMatches(int first, int last);
// Puts the command words back where the count stood.
void ForgetMatchCount();

}  // namespace tome
