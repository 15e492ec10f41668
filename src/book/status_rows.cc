#include "book/status_rows.h"

#include <algorithm>
#include <string>
#include <utility>

#include "book/book_image.h"
#include "book/line_access.h"
#include "book/page.h"
#include "book/sections.h"
#include "book/view_state.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "screen/direct_write.h"

namespace tome {

namespace {

constexpr char UpArrow = 24;
constexpr char DownArrow = 25;
constexpr char SectionSign = 21;

// The note was shown during the key being run, so it stays past that key.
bool noteIsNew = false;

int TitleLength() {
  return static_cast<int>(BookTitle().size());
}
int NameRight() {
  // The last column before the command words, which take 20 columns with F1 and 15 without.
  return HelpFound ? 60 : 65;
}

std::string_view TrimTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

void ShowName(std::string_view name) {
  int length = static_cast<int>(name.size());
  int left = TitleLength() + 3;
  int right = NameRight();
  if (length + left >= right - 1 && TitleLength() >= 10) left = TitleLength() + 2;
  int pos = left + (right - left) / 2 - length / 2;
  if (pos - 1 > TitleLength()) {
    PutString(TitleLength() + 1, 1, StatusAttr, std::string(pos - 1 - TitleLength(), ' '));
  }
  if (right - 1 >= pos + length) {
    PutString(pos + length, 1, StatusAttr, std::string(right - pos - length, ' '));
  }
  std::string text{SectionSign, '-'};
  text += name;
  WriteCentred(left, right, 1, StatusAttr, text);
}

// Columns of the line number: five, or for a count of six digits or more
// (a large book's) its digits and a blank before them.
int LineNumberWidth() {
  int digits = static_cast<int>(std::to_string(LineCount).size());
  return digits >= 6 ? digits + 1 : 5;
}

}  // namespace

std::string NumberText(long value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
  return s;
}

void RedrawPageView() {
  ShowStatusLine();
  ShowPage();
}

void ShowStatusLine() {
  NoteShown = false;
  std::string words;
  if (MenuEntryCount() > 0) {
    if (HelpFound) words = " F1, ";
    words += "<M>enu, <I>nfo ";
  } else {
    words = " <H>elp, <I>nfo ";
  }
  std::string top(BookTitle());
  top.append(std::max<int>(0, 80 - static_cast<int>(words.size()) - TitleLength()), ' ');
  PutString(1, 1, StatusAttr, top + words);

  std::string bottom = " L: ";
  // Wider numbers take the place of the arrow keys' words.
  if (LineNumberWidth() > 5) {
    bottom.append(15, ' ');
  } else {
    bottom.append(10, ' ');
    bottom += {UpArrow, '/', DownArrow, ',', ' '};
  }
  bottom += "PgUp/Dn,Hm,End, <F>ind, <R>epeat, <P>rint, <T>o file, <Q>uit ";
  WriteCentred(1, 80, ScreenRows, StatusAttr, bottom);
  ShowPosition();
  if (!PendingNote.empty()) {
    ShowNote(std::exchange(PendingNote, {}));
    noteIsNew = false;
  }
}

void ShowNote(std::string_view note) {
  std::string row(note.substr(0, 78));
  row.resize(78, ' ');
  PutString(1, ScreenRows, StatusAttr, " " + row + " ");
  NoteShown = true;
  noteIsNew = true;
}

void EndNoteAfterKey() {
  if (NoteShown && !std::exchange(noteIsNew, false)) ShowStatusLine();
}

void ShowPosition() {
  int n = LineCount;
  int last = std::min(TopLine + ScreenRows - 3, n);
  // A book without lines has nothing left to read.
  // Rounded half up, in whole numbers: the reader needs no floating point.
  long percent = n > 0 ? (200L * std::max(last, 0) + n) / (2L * n) : 100;
  if (!NoteShown) {
    PutString(4, ScreenRows, StatusAttr,
              NumberText(last, LineNumberWidth()) + NumberText(percent, 4) + "%");
  }
  int entries = MenuEntryCount();
  if (entries == 0) return;
  if (IsLargeBook()) return ShowSectionName(SectionHolding(TopLine));
  int shown = entries;
  for (int i = 1; i <= entries - 1; ++i) {
    if (SectionStarts(i + 1) > TopLine) {
      shown = i;
      break;
    }
  }
  // Past the sections that have entries, a section is named by its heading.
  int sections = SectionCount();
  if (shown == entries && sections > entries && SectionStarts(entries + 1) <= TopLine) {
    int section = entries + 1;
    while (section < sections && SectionStarts(section + 1) <= TopLine) ++section;
    return ShowName(SectionHeading(section));
  }
  ShowSectionName(shown);
}

void ShowSectionName(int entry) {
  // A large book's entries may be longer than the classic 40 characters.
  ShowName(TrimTrailingBlanks(MenuEntries(entry).substr(0, header::MenuTextCapacity)));
}

void StatusRowsInit() {
  HelpFound = false;
  PendingNote.clear();
  NoteShown = false;
  noteIsNew = false;
}

}  // namespace tome
