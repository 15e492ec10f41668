// Finding a text in the book, in the whole book or the current section,
// without regard to the case of letters (search_case.h), and repeating the search from the line
// after the last match.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/short_string.h"

namespace tome {

// The text as typed, and upper-cased for matching.
inline String80 FindString;
inline String80 FindUpper;
// The last answer to the global/local question, and its next default.
inline bool GlobalSearch = true;
// The line after the most recent match; a repeat starts there.
inline int ResumeLine = 1;
// The next line to test.
inline int ScanLine = 1;
// A plain Enter repeats the search; set when a search text was entered.
inline bool RepeatOnEnter = false;

// The search state the reader starts with.
void InitSearch();
// Power-on: as InitSearch, and no line to test yet.
void TextSearchInit();
// repeat false: asks for the text and the range; true: goes on after the last match.
void SearchBook(bool repeat);
void ShowSearchFailure(bool repeat);
// 0 unless s begins with "[X"; else where its first "]" from column 4 on
// stands, or past the end when there is none.
int BracketPrefixLength(std::string_view s);
// 80 blanks on the bottom row in NormalAttr.
void ClearBottomRow();
// The share done of a scan, in the parentheses of " Searching (    ) ".
void ShowSearchProgress(int done, int span);
// The page with line on row 12, as a search shows what it found.
void ShowFoundLine(int line);
// Takes the marks of the last search off the page.
void ForgetMatchesShown();

}  // namespace tome
