// Following the book's links: L moves a highlight from link to link of the
// page, Enter follows the highlighted one (a place in the book, or, for an
// outside link, its address shown on the bottom row), and Backspace or
// Alt+Left goes back along the places left. Outside links are also given to
// the display, row by row, for a terminal that lets its user open them.
#pragma once

#include <cstdint>
#include <optional>

namespace tome {

// Places a followed link leaves are kept this deep; the oldest go first.
inline constexpr int BackStackDepth = 64;

// The highlighted link, while the page shows it.
inline std::optional<uint32_t> SelectedLink;

// The links state at start: nothing highlighted, nowhere to go back to.
void InitLinks();
// L: the highlight on the page's next link after the highlighted one, or its
// first; nothing when the page shows no link.
void NextLinkOnPage();
// Enter: follows the highlighted link, when one is.
void FollowSelectedLink();
// Backspace, Alt+Left: back to where the last link followed was followed from.
void GoBack();
// After each key of the page view: the highlight kept on the link while the
// page shows it, else dropped.
void KeepLinkHighlight();
// Tells the display which cells of the row, just drawn from line, are outside links.
void NoteRowLinks(int line, int row);

}  // namespace tome
