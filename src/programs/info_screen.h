// The info screen: the book's info lines in a framed window over the page.
#pragma once

namespace tome {

// Where the window stands: rows 6..20 on a screen of 20 rows or more; on a
// smaller one as many of its rows as fit, centred, the lines that do not fit
// left out.
struct InfoWindowRows {
  int top;
  int bottom;
  int firstLine;  // the row of the first info line
  int lines;      // how many info lines are shown
};
InfoWindowRows InfoWindowFor(int screenRows, int infoLines);

// The I command; the screen afterwards is the screen before.
void ShowInfo();

}  // namespace tome
