#include "format/trailer.h"

#include <cstring>

#include "format/layout.h"

namespace tome {

namespace {

uint32_t ReadU32(const uint8_t* b) {
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

void PutU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace

std::string MakeTrailer(uint32_t imageLength) {
  std::string t(TrailerMagic);
  PutU32(t, imageLength);
  PutU32(t, TrailerFormat);
  return t;
}

Trailer ParseTrailer(std::span<const uint8_t> tail, std::uint64_t fileSize) {
  if (tail.size() < TrailerSize || fileSize < TrailerSize) return {};
  const uint8_t* t = tail.data() + tail.size() - TrailerSize;
  if (std::memcmp(t, TrailerMagic.data(), TrailerMagic.size()) != 0) return {};
  uint32_t length = ReadU32(t + 8);
  uint32_t format = ReadU32(t + 12);
  if (format != TrailerFormat || length != ImageSize || fileSize < ImageSize + TrailerSize) {
    return {TrailerKind::Damaged};
  }
  return {TrailerKind::Valid, fileSize - TrailerSize - ImageSize};
}

std::string MakeHelpBlock(std::string_view text) {
  std::string block(text.substr(0, MaxHelpSize));
  block += HelpTrailerMagic;
  PutU32(block, static_cast<uint32_t>(block.size() - HelpTrailerMagic.size()));
  PutU32(block, HelpTrailerFormat);
  return block;
}

HelpBlock ParseHelpBlock(std::span<const uint8_t> before, std::uint64_t end) {
  if (before.size() < HelpTrailerSize || end < HelpTrailerSize) return {};
  const uint8_t* t = before.data() + before.size() - HelpTrailerSize;
  if (std::memcmp(t, HelpTrailerMagic.data(), HelpTrailerMagic.size()) != 0) return {};
  uint32_t length = ReadU32(t + 8);
  uint32_t format = ReadU32(t + 12);
  if (format != HelpTrailerFormat || length > MaxHelpSize || length > end - HelpTrailerSize) {
    return {TrailerKind::Damaged};
  }
  return {TrailerKind::Valid, end - HelpTrailerSize - length, length};
}

}  // namespace tome
