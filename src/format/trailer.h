// Where the book travels: at the end of the reader's own executable, followed
// by a trailer that says it is there and how long it is. An author's help
// text, when the reader carries one, lies between the program and the image,
// followed by a trailer of its own; the book's trailer stays last, so that a
// reader without help text reads as it always did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tome {

// The trailer: this magic, the image length and the format number, both
// 32-bit little-endian. Format 1 is the classic image, always ImageSize bytes;
// format 2 the large image, of the length the trailer gives.
inline constexpr std::string_view TrailerMagic = "TOMEBOOK";
inline constexpr std::size_t TrailerSize = 16;
inline constexpr uint32_t TrailerFormat = 1;
inline constexpr uint32_t LargeTrailerFormat = 2;

std::string MakeTrailer(uint32_t imageLength, uint32_t format = TrailerFormat);

enum class TrailerKind {
  Absent,   // no trailer: the file carries no book
  Damaged,  // a trailer whose format or length does not fit the file
  Newer,    // a format that this reader does not know
  Valid,
};

struct Trailer {
  TrailerKind kind = TrailerKind::Absent;
  // Where the image starts in the file, its length and whether it is a
  // large image; for Valid only.
  std::uint64_t imageOffset = 0;
  std::uint64_t imageLength = 0;
  bool large = false;
};

// Judges the trailer of a file of fileSize bytes from the file's last
// min(TrailerSize, fileSize) bytes.
Trailer ParseTrailer(std::span<const uint8_t> tail, std::uint64_t fileSize);

// The help text's trailer: this magic, the text's length and the format
// number, both 32-bit little-endian, right before the image.
inline constexpr std::string_view HelpTrailerMagic = "TOMEHELP";
inline constexpr std::size_t HelpTrailerSize = 16;
inline constexpr uint32_t HelpTrailerFormat = 1;
// The most a help text holds: as much as the reader reads of a HELP.DOC.
inline constexpr std::size_t MaxHelpSize = std::size_t{1} << 20;

// The text (at most MaxHelpSize bytes) followed by its trailer.
std::string MakeHelpBlock(std::string_view text);

struct HelpBlock {
  TrailerKind kind = TrailerKind::Absent;
  // Where the text lies in the file, and its length; for Valid only.
  std::uint64_t offset = 0;
  std::uint32_t size = 0;
};

// Judges the help block that ends at byte `end` of a file (where the image
// starts) from the last min(HelpTrailerSize, end) bytes before it.
HelpBlock ParseHelpBlock(std::span<const uint8_t> before, std::uint64_t end);

}  // namespace tome
