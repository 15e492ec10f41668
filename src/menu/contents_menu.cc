/*
 * Runs the full-screen contents menu and leaves the book at the section chosen there. RunMenu
 * picks the colours, blanks the screen and hands over to one of two loops: MenuLoop for entries in
 * up to three columns, ListMenuLoop for the scrolling column of a large book. Both loops read keys
 * until MenuLeftBy says the menu is left, and PromptKey then tells RunMenu whether to move
 * TopLine. The drawing functions share Colouring, plus Layout or List and ListView, so a draw
 * function has to lay out the entries before one of them is drawn.
 */
#include "menu/contents_menu.h"

#include <algorithm>

#include "book/book_image.h"
#include "book/page.h"
#include "book/status_rows.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "input/prompts.h"
#include "menu/menu_list.h"
#include "menu/menu_table.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "screen/adapter.h"
#include "screen/cursor.h"
#include "screen/direct_write.h"
#include "screen/fills.h"
#include "screen/frames.h"
#include "screen/redraw.h"

namespace tome {

namespace {

constexpr std::string_view SelectPrompt =
    " Select with arrow keys, Enter to accept, <C>ancel, Escape or \"Q\" to quit ";

// The menu's colours for one call.
struct MenuColouring {
  // These defaults serve a display without colour: bright white on black, with the highlight in
  // reverse video.
  uint8_t fore = 15, back = 0, highlight = 0x70;
  uint8_t Normal() const { return MakeAttr(fore, back); }
};
MenuColouring Colouring;
MenuLayout Layout;

// The last digit of the style picks the colour pair, with 0 read as 10. Style 23 gives k = 3, so
// Pairs[1]: normal 0x07, highlight 0x40. Pair 1 comes from the book header, which is why the table
// starts at pair 2.
MenuColouring ChooseColours() {
  if (!IsColourDisplay()) return {};
  // MenuStyle returns a reference, so the 1 is stored in the header and BarEnd sees it too.
  if (MenuStyle() > 50) MenuStyle() = 1;
  int k = MenuStyle() % 10;
  if (k == 0) k = 10;
  struct Pair {
    uint8_t normal, highlight;
  };
  static constexpr Pair Pairs[] = {{0x07, 0x30}, {0x07, 0x40}, {0x4F, 0x30},
                                   {0x2F, 0x02}, {0x02, 0x70}, {0x02, 0x20},
                                   {0x6F, 0xE0}, {0x9F, 0x0F}, {0x9F, 0xF0}};
  Pair p = k == 1 ? Pair{MenuColours(0), MenuColours(1)} : Pairs[k - 2];
  // An attribute holds the foreground in its low four bits and the background in the high ones:
  // 0x4F becomes fore 15 and back 4. The highlight stays one byte.
  return {static_cast<uint8_t>(p.normal & 0x0F), static_cast<uint8_t>(p.normal >> 4), p.highlight};
}

int CeilDiv(int a, int b) {
  return (a + b - 1) / b;
}

// The last column is taken without a test, so the result is a valid column index even for an entry
// past the end.
int ColumnOf(const MenuLayout& l, int entry) {
  int c = 0;
  while (c < l.columns - 1 && entry > l.lastEntry[c]) ++c;
  return c;
}

void DrawEntry(int entry, uint8_t attr) {
  int c = ColumnOf(Layout, entry);
  // With lastEntry {9, 17}, entry 10 is in column 1, whose first entry is 10, so it goes on row
  // top + 1.
  int first = c == 0 ? 1 : Layout.lastEntry[c - 1] + 1;
  PutString(Layout.firstColumn[c], Layout.top + entry - first + 1, attr, MenuEntries(entry));
}

void DrawHeadings(bool lowerBar) {
  int t = HeadingCount();
  if (t == 0) return;
  uint8_t attr = Colouring.Normal();
  // A bar fills the row: 20 shaded columns, 41 in the middle and 19 shaded, 80 in all.
  auto bar = [](char middle) { return BarEnd(1) + std::string(41, middle) + BarEnd(2); };
  PutString(1, 1, attr, bar('\xDF'));
  for (int i = 1; i <= t; ++i) {
    PutString(1, i + 1, attr, bar(' '));
    CentreString(1, 80, i + 1, 14, Colouring.back, MenuHeading(i));
  }
  if (lowerBar) PutString(1, t + 2, attr, bar('\xDC'));
}

// One pass of drawing, from the layout on.
void DrawMenu() {
  // The layout is worked out at each drawing, because it depends on ScreenRows.
  Layout = LayOutMenu();
  FitMenuToRows(Layout, HeadingCount(), ScreenRows);
  // The frame comes before the headings and the prompt, which are written over its top and bottom
  // edges.
  DrawFrame(1, 1, 80, ScreenRows, Colouring.fore, Colouring.back, 1);
  // Entries moved up on a short screen stand where the lower bar would.
  DrawHeadings(Layout.top + 1 > HeadingCount() + 2);
  for (int e = 1; e <= MenuEntryCount(); ++e) DrawEntry(e, Colouring.Normal());
  DrawEntry(MenuEntry, Colouring.highlight);
  ConsoleAttr = Colouring.Normal();
  WriteCentred(1, 80, ScreenRows, ConsoleAttr, SelectPrompt);
}

// DrawMenu writes over what is on the screen without clearing it, so entries left from another
// layout have to be blanked first.
void RedrawMenu() {
  FillArea(1, 1, 80, ScreenRows, Colouring.fore, Colouring.back, ' ');
  DrawMenu();
}

void DrawQuitBox() {
  int r = QuitBoxRow(HeadingCount(), ScreenRows);
  FillArea(21, r - 1, 61, r + 5, Colouring.fore, Colouring.back, ' ');
  DrawFrame(21, r - 1, 61, r + 5, Colouring.fore, Colouring.back, 2);
  // Row r + 2 is the middle of the seven rows r - 1 .. r + 5.
  PutString(35, r + 2, Colouring.Normal(), "Quit ? (Y/N)");
}

void RedrawMenuWithQuitBox() {
  RedrawMenu();
  DrawQuitBox();
}

[[noreturn]] void QuitFromMenu() {
  ShutDown();
  EndProcess(0);
}

// Returns when the user declines to quit.
void MenuQuitQuestion(void (*redrawWithBox)()) {
  ScreenRedrawScope redraw(redrawWithBox);
  RowsNeededScope rows(QuitBoxRowsNeeded);
  DrawQuitBox();
  uint8_t key;
  do {
    // Other keys, Enter among them, are passed over, so the question has no default answer.
    key = UpCase(GetKey());
  } while (key != Esc && key != 'N' && key != 'Q' && key != 'Y');
  if (key == 'Q' || key == 'Y') QuitFromMenu();
  // The row is worked out again from the present ScreenRows. The fill leaves a blank where the box
  // stood; the entries under it come back when MenuLeftBy calls draw.
  int r = QuitBoxRow(HeadingCount(), ScreenRows);
  FillArea(21, r - 1, 61, r + 5, Colouring.fore, Colouring.back, ' ');
}

// What an ordinary key does in either menu: Enter and C leave it, Esc asks
// whether to quit and Q quits. True when the menu is left.
bool MenuLeftBy(uint8_t key, void (*redrawWithQuitBox)(), void (*draw)()) {
  if (key == Enter || key == 'C') {
    // RunMenu reads this to tell a cancelled menu from an accepted entry.
    PromptKey = key == 'C' ? Esc : 0;
    CursorOff();
    return true;
  }
  if (key == Esc) {
    MenuQuitQuestion(redrawWithQuitBox);
    draw();
  } else if (key == 'Q') {
    QuitFromMenu();
  }
  return false;
}

void MenuLoop() {
  ScreenRedrawScope redraw(RedrawMenu);
  DrawMenu();
  // DrawMenu has to run first, since it sets Layout.rowsNeeded.
  RowsNeededScope rows(Layout.rowsNeeded);
  for (;;) {
    uint8_t key = UpCase(GetKey());
    ChoiceKey = key;
    // The old entry loses its highlight before MenuEntry changes; afterwards its number would be
    // gone.
    DrawEntry(MenuEntry, Colouring.Normal());
    if (ExtendedKey) MenuEntry = MenuMove(Layout, MenuEntry, key);
    DrawEntry(MenuEntry, Colouring.highlight);
    // A scan code can have the same number as a letter, so extended keys are kept away from
    // MenuLeftBy.
    if (!ExtendedKey && MenuLeftBy(key, RedrawMenuWithQuitBox, DrawMenu)) return;
  }
}

// A large book's menu: one column from below the headings to above the
// bottom row, scrolled over every entry.
struct ListLayout {
  int firstRow = 3;
  int rows = 1;
  int column = 3;
  int width = 1;
};
ListLayout List;
ListMenuView ListView;

// With 25 rows and three headings the list starts on row 7, below the lower bar and a blank row,
// and has 17 rows, 7 to 23. Five entries would be centred in that space, on rows 13 to 17.
ListLayout LayOutList() {
  int t = HeadingCount();
  ListLayout l;
  l.firstRow = t > 0 ? t + 4 : 3;
  l.rows = std::max(1, ScreenRows - 2 - l.firstRow + 1);
  int n = MenuEntryCount();
  if (n < l.rows) {
    l.firstRow += (l.rows - n) / 2;
    l.rows = n;
  }
  l.width = ListMenuWidth();
  l.column = 41 - l.width / 2;
  return l;
}

void DrawListEntry(int entry, uint8_t attr) {
  int row = List.firstRow + entry - ListView.first;
  if (row < List.firstRow || row >= List.firstRow + List.rows) return;
  PutString(List.column, row, attr, ListEntryText(entry, List.width));
}

// The entries in view, and arrows on the frame's right edge where more lie
// above or below.
void DrawListEntries() {
  int n = MenuEntryCount();
  for (int i = 0; i < List.rows; ++i) {
    int entry = ListView.first + i;
    if (entry <= n) {
      DrawListEntry(entry, Colouring.Normal());
    } else {
      // Blanks wipe what an earlier view left in rows past the last entry.
      PutString(List.column, List.firstRow + i, Colouring.Normal(), std::string(List.width, ' '));
    }
  }
  int last = List.firstRow + List.rows - 1;
  // Where nothing is hidden, the frame's vertical line is put back over an earlier arrow.
  PutString(80, List.firstRow, Colouring.Normal(), ListView.first > 1 ? "\x18" : "\xB3");
  PutString(80, last, Colouring.Normal(), ListView.first + List.rows <= n ? "\x19" : "\xB3");
  DrawListEntry(ListView.entry, Colouring.highlight);
}

void DrawList() {
  List = LayOutList();
  // ShowingEntry needs List.rows, so the layout comes first. Starting from MenuEntry and
  // ListMenuFirst keeps the reader's place over a redraw and between calls.
  ListView = ShowingEntry({MenuEntry, ListMenuFirst}, MenuEntryCount(), List.rows);
  DrawFrame(1, 1, 80, ScreenRows, Colouring.fore, Colouring.back, 1);
  DrawHeadings(true);
  DrawListEntries();
  ConsoleAttr = Colouring.Normal();
  WriteCentred(1, 80, ScreenRows, ConsoleAttr, SelectPrompt);
}

void RedrawList() {
  FillArea(1, 1, 80, ScreenRows, Colouring.fore, Colouring.back, ' ');
  DrawList();
}

void RedrawListWithQuitBox() {
  RedrawList();
  DrawQuitBox();
}

void ListMenuLoop() {
  ScreenRedrawScope redraw(RedrawList);
  // The headings, a blank row, one entry, a blank row and the bottom row.
  RowsNeededScope rows(HeadingCount() > 0 ? HeadingCount() + 6 : MinScreenRows);
  DrawList();
  for (;;) {
    uint8_t key = UpCase(GetKey());
    ChoiceKey = key;
    ListMenuView was = ListView;
    if (ExtendedKey) {
      ListView = ListMenuMove(ListView, MenuEntryCount(), List.rows, key);
    } else if (key != 'C' && key != 'Q' &&
               ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) {
      // Passing the old first entry lets the list stay still when the entry found is already in
      // view.
      ListView = ShowingEntry({NextEntryStartingWith(ListView.entry, key), ListView.first},
                              MenuEntryCount(), List.rows);
    }
    // Stored before MenuLeftBy, because DrawList rebuilds the view from these two after a declined
    // quit.
    MenuEntry = ListView.entry;
    ListMenuFirst = ListView.first;
    // A scroll changes all the rows; a move within the window changes two.
    if (ListView.first != was.first) {
      DrawListEntries();
    } else if (ListView.entry != was.entry) {
      DrawListEntry(was.entry, Colouring.Normal());
      DrawListEntry(ListView.entry, Colouring.highlight);
    }
    if (!ExtendedKey && MenuLeftBy(key, RedrawListWithQuitBox, DrawList)) return;
  }
}

}  // namespace

// Styles above 10 use one shade for each ten, while the last digit still picks the colours: 23 is
// shade B1 with colour pair 3.
std::string BarEnd(int side) {
  int s = MenuStyle();
  if (s <= 10) {
    if (side == 1) return std::string(11, '\xB0') + std::string(5, '\xB1') + "\xB2\xB2\xB2\xDB";
    return "\xDB\xB2\xB2\xB2" + std::string(5, '\xB1') + std::string(10, '\xB0');
  }
  char shade = s <= 20 ? '\xB0' : s <= 30 ? '\xB1' : s <= 40 ? '\xB2' : '\xDB';
  return std::string(side == 1 ? 20 : 19, shade);
}

MenuLayout LayOutMenu() {
  int n = MenuEntryCount();
  MenuLayout l;
  int w = MenuWidth;
  if (n <= 16) {
    l.columns = 1;
    l.firstColumn[0] = 41 - w / 2;
    l.lastEntry[0] = n;
    // The entries are centred around the middle of a 25-row screen: 10 entries give top 9 and rows
    // 10 to 19, 16 give top 7 and rows 8 to 23.
    l.top = 14 - n / 2 - (n < 7 ? 1 : 0) + (n == 16 ? 1 : 0);
  } else if (n <= 32) {
    int p = CeilDiv(n, 2);
    l.columns = 2;
    l.firstColumn[0] = 21 - w / 2;
    l.firstColumn[1] = 61 - w / 2;
    l.lastEntry[0] = p;
    l.lastEntry[1] = n;
    l.top = 14 - p / 2 + (n > 30 ? 1 : 0);
  } else {
    constexpr int Room = static_cast<int>(ThreeColumnWidth);
    if (w > Room) {
      for (int i = 1; i <= n; ++i) {
        // The cut is made in the book header itself, so it lasts beyond this call. With MenuWidth
        // lowered as well, later calls skip the loop.
        if (static_cast<int>(MenuEntries(i).size()) > Room) SetMenuEntryLength(i, Room);
      }
      MenuWidth = w = Room;
    }
    // Earlier columns take the odd entries: 40 entries give a = 14 and b = 27, so columns of 14,
    // 13 and 13.
    int a = CeilDiv(n, 3);
    int b = a + CeilDiv(n - a, 2);
    l.columns = 3;
    l.firstColumn[0] = 17 - w / 2;
    l.firstColumn[1] = 41 - w / 2;
    l.firstColumn[2] = 65 - w / 2;
    l.lastEntry[0] = a;
    l.lastEntry[1] = b;
    l.lastEntry[2] = n;
    l.top = 14 - a / 2;
  }
  return l;
}

void FitMenuToRows(MenuLayout& l, int headingCount, int rows) {
  int tallest = 0;
  int first = 1;
  for (int c = 0; c < l.columns; ++c) {
    tallest = std::max(tallest, l.lastEntry[c] - first + 1);
    first = l.lastEntry[c] + 1;
  }
  // The highest the entries may go: onto the heading area's lower bar, which
  // then gives way, or the frame's top edge. That fits 56 entries under three
  // headings into 24 rows.
  int highest = headingCount > 0 ? headingCount + 1 : 1;
  // The smaller of top and highest counts, as a short menu may need no move; the 1 is the bottom
  // row. For 56 entries under three headings, top is 5, highest 4 and tallest 19, which makes 24.
  l.rowsNeeded = std::max(MinScreenRows, std::min(l.top, highest) + tallest + 1);
  if (l.top + tallest > rows - 1) l.top = std::max(rows - 1 - tallest, highest);
}

int QuitBoxRow(int headingCount, int rows) {
  int r = rows / 2 - (headingCount < 3 ? 1 : 0);
  // Above the bottom row, and inside the screen where it is short.
  r = std::min(r, rows - 6);
  // The box starts at r - 1, so 2 is the least that keeps it on the screen.
  return std::max(r, 2);
}

int MenuMove(const MenuLayout& l, int entry, uint8_t scanCode) {
  int n = MenuEntryCount();
  switch (scanCode) {
    case scan::Up:
      return entry <= 1 ? n : entry - 1;
    case scan::Down:
      return entry >= n ? 1 : entry + 1;
    case scan::Home:
      return 1;
    case scan::End:
      return n;
    case scan::Left:
    case scan::Right:
      break;
    default:
      return entry;
  }
  int column = ColumnOf(l, entry);
  bool left = scanCode == scan::Left;
  if (l.columns == 2) {
    int p = l.lastEntry[0];
    // With two columns Left and Right do the same. For 17 entries, 3 leads to 12 and back, and 9
    // leads to 17, the second column being one shorter.
    return std::min(column == 1 ? entry - p : entry + p, n);
  }
  if (l.columns == 3) {
    // With 39 entries a is 13 and b is 26: Right leads from 3 to 16, then 29, then 3 again, and
    // Left goes round the other way. The limit n catches a shorter last column.
    int a = l.lastEntry[0], b = l.lastEntry[1];
    switch (column) {
      case 0:
        return left ? std::min(entry + b, n) : entry + a;
      case 1:
        return left ? entry - a : std::min(entry - a + b, n);
      default:
        return left ? entry - b + a : entry - b;
    }
  }
  return entry;
}

void RunMenu() {
  BlinkOff(DisplayClass);
  Colouring = ChooseColours();
  FillArea(1, 1, 80, ScreenRows, Colouring.fore, Colouring.back, ' ');
  if (IsLargeBook()) {
    ListMenuLoop();
  } else {
    MenuLoop();
  }
  // After C, TopLine is untouched and the page comes back as it was.
  if (PromptKey != Esc) TopLine = SectionStarts(MenuEntry);
  ShowStatusLine();
  ExtendMark();
  ShowPage();
}

void ContentsMenuInit() {
  MenuEntry = 1;
  ListMenuFirst = 1;
  ForgetListMenuWidth();
  Colouring = {};
  Layout = {};
}

}  // namespace tome
