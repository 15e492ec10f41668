/*
 * Writes and judges the trailers of the book's image and of its help text. TrailerBytes and
 * ReadTrailerAtEnd handle the shape both share, and each Parse function adds its own rules for
 * format and length. Places are worked out backwards from the end: the image offset that
 * ParseTrailer gives is the end that ParseHelpBlock takes.
 */
#include "format/trailer.h"

#include <cstring>
#include <optional>

#include "format/large_image.h"
#include "format/layout.h"
#include "format/little_endian.h"

namespace tome {

namespace {

// Both trailers are 16 bytes: an 8-byte magic, then a length and a format.
static_assert(TrailerSize == 16 && HelpTrailerSize == 16);

std::string TrailerBytes(std::string_view magic, uint32_t length, uint32_t format) {
  std::string t(magic);
  AppendLe32(t, length);
  AppendLe32(t, format);
  return t;
}

struct TrailerFields {
  uint32_t length, format;
};

// The trailer with this magic that ends `tail`; nothing when there is none.
std::optional<TrailerFields> ReadTrailerAtEnd(std::span<const uint8_t> tail,
                                              std::string_view magic) {
  if (tail.size() < TrailerSize) return std::nullopt;
  const uint8_t* t = tail.data() + tail.size() - TrailerSize;
  if (std::memcmp(t, magic.data(), magic.size()) != 0) return std::nullopt;
  return TrailerFields{ReadLe32(t + 8), ReadLe32(t + 12)};
}

}  // namespace

std::string MakeTrailer(uint32_t imageLength, uint32_t format) {
  return TrailerBytes(TrailerMagic, imageLength, format);
}

Trailer ParseTrailer(std::span<const uint8_t> tail, std::uint64_t fileSize) {
  if (fileSize < TrailerSize) return {};
  std::optional<TrailerFields> t = ReadTrailerAtEnd(tail, TrailerMagic);
  if (!t) return {};
  // Comes before the length tests, since a later format may count its length differently.
  if (t->format > LargeTrailerFormat) return {TrailerKind::Newer};
  bool large = t->format == LargeTrailerFormat;
  // fileSize is at least TrailerSize here, so the subtraction cannot wrap. A classic image in a
  // file of 200000 bytes starts at 200000 - 16 - 166880 = 33104.
  if (t->format < TrailerFormat || (!large && t->length != ImageSize) ||
      (large && t->length < LargeHeaderSize) || fileSize - TrailerSize < t->length) {
    return {TrailerKind::Damaged};
  }
  return {TrailerKind::Valid, fileSize - TrailerSize - t->length, t->length, large};
}

std::string MakeHelpBlock(std::string_view text) {
  // Cut to the limit that ParseHelpBlock enforces, or the block would be judged Damaged.
  std::string block(text.substr(0, MaxHelpSize));
  return block +
         TrailerBytes(HelpTrailerMagic, static_cast<uint32_t>(block.size()), HelpTrailerFormat);
}

HelpBlock ParseHelpBlock(std::span<const uint8_t> before, std::uint64_t end) {
  if (end < HelpTrailerSize) return {};
  std::optional<TrailerFields> t = ReadTrailerAtEnd(before, HelpTrailerMagic);
  if (!t) return {};
  // Unlike in ParseTrailer, a later format counts as Damaged. A length of 0 is Valid.
  if (t->format != HelpTrailerFormat || t->length > MaxHelpSize ||
      t->length > end - HelpTrailerSize) {
    return {TrailerKind::Damaged};
  }
  return {TrailerKind::Valid, end - HelpTrailerSize - t->length, t->length};
}

}  // namespace tome
