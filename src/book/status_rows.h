// The two status rows around the page: title, section and command words on
// top, position and command words at the bottom.
#pragma once

#include <string>

namespace tome {

// HELP.DOC was found at start: the top row offers F1.
inline bool HelpFound = false;
void StatusRowsInit();

// The status rows and the page: the page view a redraw puts back.
void RedrawPageView();

void ShowStatusLine();
// The line number, percentage and section name; after every key.
void ShowPosition();
void ShowSectionName(int entry);
// Right-aligned in width characters, longer when it needs more.
std::string NumberText(long value, int width);

}  // namespace tome
