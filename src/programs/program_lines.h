// Program lines on the page and the choice among them: the X command.
#pragma once

namespace tome {

// The book line of the highlighted program line while the choice is open.
inline int SelectedLine = 0;
void ProgramLinesInit();

// The X command: nothing without a program line on the page, the program of
// the only one at once, else a choice with the arrow keys.
void ProgramMenu();
// A text line beginning "[X" whose command part is complete (":" after the
// options, "]" after the command); lines past the end of the book are not.
bool IsProgramLine(int line);
// The highlight to the next (previous) program line of the page, round from
// the last page line to the first and back.
void MoveSelection(int& line, bool forward);

}  // namespace tome
