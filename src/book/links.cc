#include "book/links.h"

#include <algorithm>
#include <array>
#include <string>

#include "book/line_access.h"
#include "book/link_table.h"
#include "book/page.h"
#include "book/status_rows.h"
#include "book/view_state.h"
#include "platform/text_screen.h"
#include "screen/attributes.h"
#include "screen/direct_write.h"

namespace tome {

namespace {

struct Place {
  int topLine;
  int columnOffset;
};
std::array<Place, BackStackDepth> backStack;
int backDepth = 0;  // places kept
int backTop = 0;    // where the next goes

// The screen columns (from 1) a link takes on its row now, cut to what shows
// between the edge markers; nothing when none of it shows.
struct ShownSpan {
  int first, last;
};
std::optional<ShownSpan> ShownColumns(const LinkView& link) {
  int64_t first = int64_t{link.column} + 1 - ColumnOffset;
  int64_t last = first + link.width - 1;
  int64_t leftmost = ColumnOffset > 0 ? 2 : 1;  // column 1 holds "«" then
  first = std::max(first, leftmost);
  last = std::min<int64_t>(last, ScreenColumns);
  if (first > last) return std::nullopt;
  return ShownSpan{static_cast<int>(first), static_cast<int>(last)};
}

bool OnPage(const LinkView& link) {
  return static_cast<int>(link.line) >= TopLine && static_cast<int>(link.line) <= LastVisibleLine();
}

void Highlight(const LinkView& link) {
  if (std::optional<ShownSpan> span = ShownColumns(link)) {
    PutAttr(span->first, static_cast<int>(link.line) - TopLine + 2, FoundAttr,
            span->last - span->first + 1);
  }
}

// The link's row drawn again without the highlight.
void Unhighlight(const LinkView& link) {
  if (OnPage(link))
    ShowLine(static_cast<int>(link.line), static_cast<int>(link.line) - TopLine + 2);
}

}  // namespace

void InitLinks() {
  SelectedLink.reset();
  backDepth = backTop = 0;
}

void NextLinkOnPage() {
  if (LinkCount() == 0) return;
  const uint32_t firstOnPage = FirstLinkFromLine(TopLine);
  uint32_t from = firstOnPage;
  std::optional<LinkView> before;
  if (SelectedLink) before = BookLinkAt(*SelectedLink);
  if (before && OnPage(*before)) from = *SelectedLink + 1;
  // Round the page once, from after the highlighted link back to it.
  for (uint32_t pass = 0; pass < 2; ++pass, from = firstOnPage) {
    for (uint32_t i = from; i < LinkCount(); ++i) {
      std::optional<LinkView> link = BookLinkAt(i);
      if (!link) continue;
      if (static_cast<int>(link->line) > LastVisibleLine()) break;
      if (!OnPage(*link) || !ShownColumns(*link)) continue;
      if (before) Unhighlight(*before);
      SelectedLink = i;
      Highlight(*link);
      return;
    }
  }
}

void FollowSelectedLink() {
  if (!SelectedLink) return;
  std::optional<LinkView> link = BookLinkAt(*SelectedLink);
  if (!link) return;
  if (link->targetLine == 0) {
    // The reader opens nothing itself; the terminal may, where it shows the link.
    return ShowNote("Link: " + std::string(link->address));
  }
  backStack[static_cast<std::size_t>(backTop)] = {TopLine, ColumnOffset};
  backTop = (backTop + 1) % BackStackDepth;
  backDepth = std::min(backDepth + 1, BackStackDepth);
  SelectedLink.reset();
  TopLine = static_cast<int>(link->targetLine);
  ExtendMark();
  ShowPage();
}

void GoBack() {
  if (backDepth == 0) return;
  backTop = (backTop + BackStackDepth - 1) % BackStackDepth;
  --backDepth;
  const Place& place = backStack[static_cast<std::size_t>(backTop)];
  SelectedLink.reset();
  TopLine = std::clamp(place.topLine, 1, std::max(LineCount, 1));
  ColumnOffset = place.columnOffset;
  ExtendMark();
  ShowPage();
}

void KeepLinkHighlight() {
  if (!SelectedLink) return;
  std::optional<LinkView> link = BookLinkAt(*SelectedLink);
  if (!link || !OnPage(*link)) {
    SelectedLink.reset();
    return;
  }
  // A redraw of the page since may have taken it away.
  Highlight(*link);
}

void NoteRowLinks(int line, int row) {
  if (row < 1 || row > MaxScreenRows) return;
  std::vector<Hyperlink>& links = RowHyperlinks[static_cast<std::size_t>(row - 1)];
  links.clear();
  if (LinkCount() == 0 || line < 1) return;
  for (uint32_t i = FirstLinkFromLine(line); i < LinkCount(); ++i) {
    std::optional<LinkView> link = BookLinkAt(i);
    if (!link) continue;
    if (static_cast<int>(link->line) != line) break;
    std::optional<ShownSpan> span = ShownColumns(*link);
    if (link->address.empty() || !span) continue;
    Hyperlink h{span->first - 1, span->last - 1, i + 1, link->address, 0};
    h.characters = CharactersOf(row - 1, h.first, h.last);
    links.push_back(h);
  }
}

}  // namespace tome
