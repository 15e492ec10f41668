// The moves of the page view: by line, page, to the ends, sideways, by section,
// to the saved position, and the marking of a block. A move whose condition
// fails draws nothing.
#pragma once

namespace tome {

// Moves the text rows by one row: down with a blank row at the top, or up.
void ScrollTextArea(bool insertAtTop);
void LineUp();
void LineDown();
void PageUp();
void PageDown();
void GoToFirstLine();
void GoToLastPage();
void ColumnLeft();
void ColumnRight();
void ShiftLeft();
void ShiftRight();
void NextSection();
// To this section's start, or the previous section's when already there.
void SectionBack();
void SavePosition();
void ReturnToSavedPosition();
// Marks a block from the last visible line, or removes the mark.
void ToggleMark();

}  // namespace tome
