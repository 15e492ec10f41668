// The contents menu of a large book: every entry in one column that scrolls,
// deeper headings indented by their level.
#pragma once

#include <cstdint>
#include <string>

namespace tome {

// The highlighted entry and the first entry the column shows.
struct ListMenuView {
  int entry = 1;
  int first = 1;
};
// Kept from one menu call to the next, as MenuEntry is.
inline int ListMenuFirst = 1;

// The widest entry as the column shows it, at most the frame's inside less a
// blank at each side. Worked out once per book, from the menu's records alone.
int ListMenuWidth();
// Forgets the width, for a book newly loaded.
void ForgetListMenuWidth();
// Entry i as the column shows it: two blanks per level below the top, the
// text, blanks to width; cut to width.
std::string ListEntryText(int i, int width);
// The view scrolled as little as it takes to show v.entry in `rows` rows.
ListMenuView ShowingEntry(ListMenuView v, int count, int rows);
// The view after an extended key: Up and Down go round from one end to the
// other, PgUp and PgDn turn a window's worth, Home and End go to the ends.
ListMenuView ListMenuMove(ListMenuView v, int count, int rows, uint8_t scanCode);
// The first entry after `entry`, round from the last to the first, whose text
// starts with c in any case; `entry` when none does.
int NextEntryStartingWith(int entry, uint8_t c);

}  // namespace tome
