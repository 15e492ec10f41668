/*
 * Builds and reads the block of a book's links. MakeLinkBlock writes count, records, addresses and
 * trailer; ParseLinkBlock finds the trailer in the bytes before a given end and works out where
 * the block starts. The lookups then need only the block's bytes: FirstLinkFrom searches by line
 * and LinkIn decodes one record. Both are bounded by LinkCountIn, so a count too large for the
 * block does not lead past its end.
 */
#include "format/link_block.h"

#include <algorithm>
#include <cstring>

#include "format/little_endian.h"

namespace tome {

namespace {

// i must be below LinkCountIn; it is not checked here. Record 2 starts at 4 + 2 * 20 = 44.
const uint8_t* Record(std::span<const uint8_t> block, uint32_t i) {
  return block.data() + 4 + std::size_t{i} * LinkRecordSize;
}

}  // namespace

std::string MakeLinkBlock(std::vector<BookLink> links) {
  if (links.empty()) return {};
  // FirstLinkFrom's binary search relies on this order. Links at the same line and column keep the
  // order they came in.
  std::stable_sort(links.begin(), links.end(), [](const BookLink& a, const BookLink& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  std::string block, addresses;
  AppendLe32(block, static_cast<uint32_t>(links.size()));
  for (const BookLink& link : links) {
    AppendLe32(block, link.line);
    AppendLe32(block, link.column);
    AppendLe32(block, link.width);
    // A target line wins over an address. Its second word is 0, by which LinkIn tells it from an
    // outside link.
    if (link.targetLine > 0) {
      AppendLe32(block, link.targetLine);
      AppendLe32(block, 0);
    } else {
      std::string_view address = std::string_view(link.address).substr(0, MaxLinkAddress);
      AppendLe32(block, static_cast<uint32_t>(addresses.size()));
      AppendLe32(block, static_cast<uint32_t>(address.size()));
      addresses += address;
    }
  }
  block += addresses;
  std::string trailer(LinkTrailerMagic);
  AppendLe32(trailer, static_cast<uint32_t>(block.size()));
  AppendLe32(trailer, LinkTrailerFormat);
  return block + trailer;
}

HelpBlock ParseLinkBlock(std::span<const uint8_t> before, std::uint64_t end) {
  if (end < LinkTrailerSize || before.size() < LinkTrailerSize) return {};
  const uint8_t* t = before.data() + before.size() - LinkTrailerSize;
  if (std::memcmp(t, LinkTrailerMagic.data(), LinkTrailerMagic.size()) != 0) return {};
  uint32_t length = ReadLe32(t + 8), format = ReadLe32(t + 12);
  // The length counts the block without its trailer. end is at least LinkTrailerSize here, so the
  // subtraction cannot wrap.
  if (format != LinkTrailerFormat || length < 4 || length > MaxLinkBlockSize ||
      length > end - LinkTrailerSize) {
    return {TrailerKind::Damaged};
  }
  return {TrailerKind::Valid, end - LinkTrailerSize - length, length};
}

uint32_t LinkCountIn(std::span<const uint8_t> block) {
  if (block.size() < 4) return 0;
  uint32_t count = ReadLe32(block.data());
  // A block of 50 bytes holds at most (50 - 4) / 20 = 2 links, whatever its count says.
  return std::min<uint64_t>(count, (block.size() - 4) / LinkRecordSize);
}

std::optional<LinkView> LinkIn(std::span<const uint8_t> block, uint32_t i) {
  if (i >= LinkCountIn(block)) return std::nullopt;
  const uint8_t* r = Record(block, i);
  LinkView link{ReadLe32(r), ReadLe32(r + 4), ReadLe32(r + 8), 0, {}};
  uint32_t target = ReadLe32(r + 12), length = ReadLe32(r + 16);
  if (link.line == 0 || link.width == 0) return std::nullopt;
  if (length == 0) {
    if (target == 0) return std::nullopt;
    link.targetLine = target;
    return link;
  }
  // The addresses follow the records the count names, not only those that fit.
  uint64_t addresses = 4 + uint64_t{ReadLe32(block.data())} * LinkRecordSize;
  // The order matters: each test keeps the unsigned subtraction in the next from wrapping.
  if (length > MaxLinkAddress || addresses > block.size() || target > block.size() - addresses ||
      length > block.size() - addresses - target) {
    return std::nullopt;
  }
  link.address = {reinterpret_cast<const char*>(block.data() + addresses + target), length};
  return link;
}

uint32_t FirstLinkFrom(std::span<const uint8_t> block, uint32_t line) {
  uint32_t low = 0, high = LinkCountIn(block);
  while (low < high) {
    uint32_t mid = low + (high - low) / 2;
    if (ReadLe32(Record(block, mid)) < line) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

}  // namespace tome
