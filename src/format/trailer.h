// Where the book travels: at the end of the reader's own executable, followed
// by a trailer that says it is there and how long it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tome {

// The trailer: this magic, the image length and the format number, both 32-bit little-endian.
inline constexpr std::string_view TrailerMagic = "TOMEBOOK";
inline constexpr std::size_t TrailerSize = 16;
inline constexpr uint32_t TrailerFormat = 1;

std::string MakeTrailer(uint32_t imageLength);

enum class TrailerKind {
  Absent,   // no trailer: the file carries no book
  Damaged,  // a trailer whose format or length does not fit the file
  Valid,
};

struct Trailer {
  TrailerKind kind = TrailerKind::Absent;
  // Where the image starts in the file; for Valid only.
  std::uint64_t imageOffset = 0;
};

// Judges the trailer of a file of fileSize bytes from the file's last
// min(TrailerSize, fileSize) bytes.
Trailer ParseTrailer(std::span<const uint8_t> tail, std::uint64_t fileSize);

}  // namespace tome
