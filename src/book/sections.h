// Section arithmetic over the header's section table; lines before the first
// section belong to section 1.
#pragma once

#include <string>

namespace tome {

// The section that holds line: the last that starts at or before it, 1 for a
// line before the first, 0 in a book without sections. For a large book,
// whose sections ascend.
int SectionHolding(int line);
// First line of the section that holds TopLine; sets CurrentSection.
int CurrentSectionStart();
// Last line of that section.
int CurrentSectionEnd();

// The name of a section that has no menu entry: the text its first line with
// any shows, blanks trimmed, cut at a word to an entry's 40 characters. That
// line is the section's heading in the books tomec lays out.
std::string SectionHeading(int section);

}  // namespace tome
