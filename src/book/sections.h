// Section arithmetic over the header's section table; lines before the first
// section belong to section 1.
#pragma once

namespace tome {

// First line of the section that holds TopLine; sets CurrentSection.
int CurrentSectionStart();
// Last line of that section.
int CurrentSectionEnd();

}  // namespace tome
