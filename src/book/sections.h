// Section arithmetic over the header's section table; lines before the first
// section belong to section 1.
#pragma once

#include <string>

namespace tome {

// First line of the section that holds TopLine; sets CurrentSection.
int CurrentSectionStart();
// Last line of that section.
int CurrentSectionEnd();

// The name of a section that has no menu entry: the text its first line with
// any shows, blanks trimmed, cut at a word to an entry's 40 characters. That
// line is the section's heading in the books tomec lays out.
std::string SectionHeading(int section);

}  // namespace tome
