// Regular expressions by the reader's own engine (regex.h), over the text of
// pattern_text.h: RE2's syntax over code page 437 characters, linear time
// whatever the pattern, case-insensitive unless the pattern has a capital
// letter, and never across a line end. Scans read a slice of lines
// at a time; the search decides between slices about progress and Esc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/match_span.h"
#include "search/upper_line.h"

namespace tome {

// Makes pattern (code page 437, as typed) the one that scans match, keeping
// the one before when it does not compile; the message naming the error then, else "".
std::string CompilePattern(std::string_view pattern);
bool HasPattern();
// No pattern compiled, as at start.
void ForgetPattern();
// The page's marks show the matches of the pattern compiled last, from now on.
void MarkLastPattern();
// A letter whose capital the code page has, as a capital; escapes (\S, \p{Lu}) do not count.
bool HasCapital(std::string_view pattern);
// The characters every match must hold, as CharacterMask gives them for the
// upper-cased text; fewer (0: none known) when the pattern does not tell.
uint64_t RequiredCharacters(std::string_view pattern);
// What the CharacterMask of a line with a match holds: RequiredCharacters,
// and a character of each class every match must hold ("[0-9]{2}", "\d").
LineNeeds PatternLineNeeds(std::string_view pattern);

// The first line of first..last with a match, or 0.
int FirstPatternLine(int first, int last);
// The last line of first..last with a match, or 0.
int LastPatternLine(int first, int last);
// Matches of the marked pattern in lines first..last.
int64_t CountPatternMatches(int first, int last);
// The marked pattern's matches in line's text, in order, where the page's text holds them.
void PatternMatchesInLine(unsigned line, std::vector<MatchSpan>& spans);

}  // namespace tome
