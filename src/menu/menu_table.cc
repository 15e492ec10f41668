/*
 * Reads and writes the menu's fields in the book header. PrepareMenu gives the entries a common
 * width, on which the column layout relies, by changing the stored lengths through
 * SetMenuEntryLength.
 */
#include "menu/menu_table.h"

#include <algorithm>

#include "book/book_image.h"
#include "menu/menu_list.h"

namespace tome {

int HeadingCount() {
  return std::min<int>(HeaderByte(header::HeadingCount), MaxHeadings);
}

std::string_view MenuHeading(int i) {
  return HeaderString(MenuHeadingOffset(static_cast<std::size_t>(i)), header::MenuTextCapacity);
}

// A reference into the header: assigning to it changes the loaded book's style.
uint8_t& MenuStyle() {
  return HeaderByte(header::MenuStyle);
}

uint8_t MenuColours(int i) {
  return HeaderByte(header::MenuColours + i);
}

void SetMenuEntryLength(int i, int length) {
  std::size_t at = MenuEntryOffset(static_cast<std::size_t>(i));
  length = std::clamp<int>(length, 0, header::MenuTextCapacity);
  // The old length is still needed here, so the length byte is written last. Growing from 5 to 8
  // blanks positions 5 to 7.
  for (int pos = static_cast<int>(MenuEntries(i).size()); pos < length; ++pos) {
    HeaderByte(at + 1 + pos) = ' ';
  }
  HeaderByte(at) = static_cast<uint8_t>(length);
}

void PrepareMenu() {
  MenuWidth = 0;
  ListMenuFirst = 1;
  ForgetListMenuWidth();
  // A large book's entries stay as stored; its menu lays them out as it shows them.
  if (IsLargeBook()) return;
  int n = MenuEntryCount();
  for (int i = 1; i <= n; ++i) {
    std::string_view text = MenuEntries(i);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    SetMenuEntryLength(i, static_cast<int>(text.size()));
    MenuWidth = std::max(MenuWidth, static_cast<int>(text.size()));
  }
  // A second pass is needed because the widest entry is known after the first: lengths 4, 9 and 7
  // all become 9.
  for (int i = 1; i <= n; ++i) SetMenuEntryLength(i, MenuWidth);
}

void MenuTableInit() {
  MenuWidth = 0;
}

}  // namespace tome
