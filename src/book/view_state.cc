/*
 * Puts the viewing state back to the book's first line, with no shift, saved position, marked
 * block or current section.
 */
#include "book/view_state.h"

#include "platform/console.h"
#include "screen/attributes.h"

namespace tome {

void SetNormalAttr() {
  ConsoleAttr = NormalAttr;
}

void ViewStateInit() {
  TopLine = 1;
  ColumnOffset = 0;
  SavedTopLine = 0;
  SavedColumnOffset = 0;
  MarkOn = false;
  MarkFollows = false;
  MarkAnchor = MarkFirst = MarkLast = 0;
  CurrentSection = 0;
}

}  // namespace tome
