// The two status rows around the page: title, section and command words on
// top, position and command words at the bottom.
#pragma once

#include <string>
#include <string_view>

namespace tome {

// HELP.DOC was found at start: the top row offers F1.
inline bool HelpFound = false;
void StatusRowsInit();

// A note for the bottom row, shown in place of its words the next time the
// status rows are drawn, until the next key.
inline std::string PendingNote;
// A note covers the bottom row now.
inline bool NoteShown = false;

// The status rows and the page: the page view a redraw puts back.
void RedrawPageView();

void ShowStatusLine();
// The line number, percentage and section name; after every key.
void ShowPosition();
void ShowSectionName(int entry);
// The note on the bottom row now, until the key after this one.
void ShowNote(std::string_view note);
// After each key of the page view: a note shown before it goes.
void EndNoteAfterKey();
// Right-aligned in width characters, longer when it needs more.
std::string NumberText(long value, int width);

}  // namespace tome
