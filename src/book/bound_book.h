// Where the book travels: at the end of the reader's own executable, followed
// by a trailer that says it is there and how long it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tome {

// The trailer: this magic, the image length and the format number, both 32-bit little-endian.
inline constexpr std::string_view TrailerMagic = "TOMEBOOK";
inline constexpr std::size_t TrailerSize = 16;
inline constexpr uint32_t TrailerFormat = 1;

std::string MakeTrailer(uint32_t imageLength);

enum class BoundBook { Loaded, NoBook, Damaged, Unreadable };

// Reads the image bound to the executable at path into the book's blocks.
BoundBook LoadBoundBook(const std::string& path);
// The message a reader gives for a book it could not load.
std::string_view BoundBookProblem(BoundBook result);

}  // namespace tome
