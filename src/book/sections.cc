/*
 * Finds the section around TopLine by scanning the table of starts, which must ascend.
 * CurrentSectionStart also records the section's number; CurrentSectionEnd changes nothing.
 */
#include "book/sections.h"

#include "book/book_image.h"
#include "book/line_access.h"
#include "book/view_state.h"

namespace tome {

int CurrentSectionStart() {
  int s = SectionCount();
  if (s > 0 && TopLine < SectionStarts(1)) {
    CurrentSection = 1;
    return SectionStarts(1);
  }
  CurrentSection = s;
  for (int i = 1; i <= s - 1; ++i) {
    if (SectionStarts(i) <= TopLine && TopLine < SectionStarts(i + 1)) {
      CurrentSection = i;
      return SectionStarts(i);
    }
  }
  return s > 0 ? SectionStarts(s) : 1;
}

int CurrentSectionEnd() {
  int s = SectionCount();
  if (s > 0 && TopLine < SectionStarts(1)) return s > 1 ? SectionStarts(2) - 1 : LineCount;
  for (int i = 1; i <= s - 1; ++i) {
    if (SectionStarts(i + 1) > TopLine) return SectionStarts(i + 1) - 1;
  }
  return LineCount;
}

}  // namespace tome
