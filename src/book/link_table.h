// The links of the book the reader carries, as its link block holds them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "format/link_block.h"

namespace tome {

// The link block bound beside the image; empty for a book without links.
inline std::span<const uint8_t> LinkBlock;

inline uint32_t LinkCount() {
  return LinkCountIn(LinkBlock);
}
// Link i, 0-based, when its record makes sense for this book.
std::optional<LinkView> BookLinkAt(uint32_t i);
// The first link at line or past it.
inline uint32_t FirstLinkFromLine(int line) {
  return FirstLinkFrom(LinkBlock, static_cast<uint32_t>(line));
}

}  // namespace tome
