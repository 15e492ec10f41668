/*
 * Works out the text, width and scrolling of a large book's one-column menu, without drawing
 * anything. The view functions take a ListMenuView and return a new one, passing it through
 * ShowingEntry so that the entry and the window stay in range. The width is the one value kept
 * between calls.
 */
#include "menu/menu_list.h"

#include <algorithm>
#include <string_view>

#include "book/book_image.h"
#include "input/keys.h"

namespace tome {

namespace {

// Columns 3..78: inside the frame with a blank at each side.
constexpr int MaxListWidth = 76;
// 0 means not worked out yet; a real width is at least 1.
int KnownWidth = 0;

// Level 3 is indented by 4; from level 9 on the indent stays at 16, which leaves room for text.
int Indent(int i) {
  return 2 * std::min(MenuLevel(i) - 1, 8);
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

uint8_t Upper(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}

}  // namespace

int ListMenuWidth() {
  if (KnownWidth > 0) return KnownWidth;
  int widest = 1;
  for (int i = 1, n = MenuEntryCount(); i <= n && widest < MaxListWidth; ++i) {
    // The record gives the length; the text itself stays unread.
    widest = std::max(widest, Indent(i) + static_cast<int>(MenuEntries(i).size()));
  }
  KnownWidth = std::min(widest, MaxListWidth);
  return KnownWidth;
}

void ForgetListMenuWidth() {
  KnownWidth = 0;
}

std::string ListEntryText(int i, int width) {
  std::string text(static_cast<std::size_t>(Indent(i)), ' ');
  text += Trimmed(MenuEntries(i));
  // The resize both fills and cuts: "Maps" at level 3 in width 10 becomes four blanks, the word
  // and two blanks.
  text.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
  return text;
}

ListMenuView ShowingEntry(ListMenuView v, int count, int rows) {
  rows = std::max(rows, 1);
  v.entry = std::clamp(v.entry, 1, std::max(count, 1));
  if (v.entry < v.first) v.first = v.entry;
  if (v.entry >= v.first + rows) v.first = v.entry - rows + 1;
  // With 100 entries and 17 rows, entry 30 moves a window starting at 5 to 14. This last limit
  // keeps the window full at the end, first being at most 84.
  v.first = std::clamp(v.first, 1, std::max(count - rows + 1, 1));
  return v;
}

ListMenuView ListMenuMove(ListMenuView v, int count, int rows, uint8_t scanCode) {
  switch (scanCode) {
    case scan::Up:
      v.entry = v.entry <= 1 ? count : v.entry - 1;
      break;
    case scan::Down:
      v.entry = v.entry >= count ? 1 : v.entry + 1;
      break;
    case scan::PgUp:
      // Entry and window move together, so the highlight keeps its row until ShowingEntry meets an
      // end.
      v.entry -= rows;
      v.first -= rows;
      break;
    case scan::PgDn:
      v.entry += rows;
      v.first += rows;
      break;
    case scan::Home:
      v.entry = 1;
      break;
    case scan::End:
      v.entry = count;
      break;
    default:
      break;
  }
  return ShowingEntry(v, count, rows);
}

int NextEntryStartingWith(int entry, uint8_t c) {
  int n = MenuEntryCount();
  for (int step = 1; step < n; ++step) {
    // From entry 4 of 5 the order is 5, 1, 2, 3.
    int i = (entry - 1 + step) % n + 1;
    std::string_view text = Trimmed(MenuEntries(i));
    if (!text.empty() && Upper(static_cast<uint8_t>(text.front())) == Upper(c)) return i;
  }
  return entry;
}

}  // namespace tome
