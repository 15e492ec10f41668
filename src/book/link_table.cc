#include "book/link_table.h"

#include "book/line_access.h"

namespace tome {

std::optional<LinkView> BookLinkAt(uint32_t i) {
  std::optional<LinkView> link = LinkIn(LinkBlock, i);
  // A link on or to a line the book lacks is no link of this book's.
  if (!link || link->line > static_cast<uint32_t>(LineCount) ||
      link->targetLine > static_cast<uint32_t>(LineCount)) {
    return std::nullopt;
  }
  return link;
}

}  // namespace tome
