// A book's links, in a block of its own that travels beside the image: in a
// reader, between the program and the help text (or the image, when there is
// no help text), followed by a trailer of its own. A book without links has
// no block, so its reader is what it always was.
//
// The block: the link count (32-bit little-endian), then one record per link
// in the order of the book (by line, then column), then the addresses of the
// outside links, one after another. A record is five 32-bit words: the line,
// the column where the link starts (0 for the row's first cell, before any
// shift, the left margin included), its width in columns, and either the line
// it leads to and 0 (a place in the book) or where its address starts among
// the addresses and the address's length (a link to the outside).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/trailer.h"

namespace tome {

inline constexpr std::string_view LinkTrailerMagic = "TOMELINK";
inline constexpr std::size_t LinkTrailerSize = 16;
inline constexpr uint32_t LinkTrailerFormat = 1;
inline constexpr std::size_t LinkRecordSize = 20;
// More than any book's links take; a trailer that claims more is damaged.
inline constexpr std::size_t MaxLinkBlockSize = std::size_t{256} << 20;
inline constexpr std::size_t MaxLinkAddress = 2048;

struct BookLink {
  uint32_t line = 0;
  uint32_t column = 0;
  uint32_t width = 0;
  uint32_t targetLine = 0;  // a place in the book; 0 for an outside link
  std::string address;      // an outside link's address
  friend bool operator==(const BookLink&, const BookLink&) = default;
};

// The block followed by its trailer; empty for no links. The links are put in
// the book's order.
std::string MakeLinkBlock(std::vector<BookLink> links);

// Judges the link block that ends at byte `end` of a file from the last
// min(LinkTrailerSize, end) bytes before it; as for the help block.
HelpBlock ParseLinkBlock(std::span<const uint8_t> before, std::uint64_t end);

// The links a block holds; 0 for a block too short for its count.
uint32_t LinkCountIn(std::span<const uint8_t> block);
// A link as the block holds it; the address lies in the block.
struct LinkView {
  uint32_t line = 0;
  uint32_t column = 0;
  uint32_t width = 0;
  uint32_t targetLine = 0;
  std::string_view address;
};
// Link i (below LinkCountIn), when its record makes sense: a line, a width,
// and an address that lies within the block; nothing for one that does not.
std::optional<LinkView> LinkIn(std::span<const uint8_t> block, uint32_t i);
// The first link at line or after it, by the records' order (LinkCountIn when none).
uint32_t FirstLinkFrom(std::span<const uint8_t> block, uint32_t line);

}  // namespace tome
