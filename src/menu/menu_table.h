// The contents menu's fields in the book header, and the start-up preparation
// that gives every entry one width.
#pragma once

#include <cstdint>
#include <string_view>

namespace tome {

// Common width of the entry texts after PrepareMenu (0..40).
inline int MenuWidth = 0;
void MenuTableInit();

int HeadingCount();
std::string_view MenuHeading(int i);
uint8_t& MenuStyle();
// Header bytes 8 and 9: the normal and highlight attributes of colour pair 1.
uint8_t MenuColours(int i);
// Sets entry i's length, blank-filling the positions it gains (at most 40).
void SetMenuEntryLength(int i, int length);
// Trailing blanks removed, then every entry filled with blanks to MenuWidth.
void PrepareMenu();

}  // namespace tome
