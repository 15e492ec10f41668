// The info screen: the book's info lines in a framed window over the page.
#pragma once

namespace tome {

// Where the window stands: rows 6..20 on a screen of 21 rows or more; on a
// smaller one as many of the rows between the status rows as fit, centred.
// Where even those cannot hold every line, rowsNeeded says how many the
// screen must have, and the size notice names them.
struct InfoWindowRows {
  int top;
  int bottom;
  int firstLine;   // the row of the first info line
  int lines;       // how many info lines are shown
  int rowsNeeded;  // the fewest screen rows that show them all
};
InfoWindowRows InfoWindowFor(int screenRows, int infoLines);

// The I command; the screen afterwards is the screen before.
void ShowInfo();

}  // namespace tome
