// The two status rows around the page: title, section and command words on
// top, position and command words at the bottom.
#pragma once

#include <string>

namespace tome {

void ShowStatusLine();
// The line number, percentage and section name; after every key.
void ShowPosition();
void ShowSectionName(int entry);
// Right-aligned in width characters, longer when it needs more.
std::string NumberText(long value, int width);

}  // namespace tome
