// The large image: for a book that the classic image cannot hold. Its lines
// are stored as the classic stores hold them (colour codes, dictionary codes,
// cell lines, program lines), all in one text block addressed by 32-bit
// offsets; a line index, a section table and a menu with an entry for every
// section are stored in it, so that a reader maps the image and reads only
// what a page needs. The classic header block rides inside it for what both
// formats share (margin, colours, title, menu headings and style, info lines,
// packing); its line, section and menu tables are left empty.
//
// All numbers are little-endian. The image starts with this header:
//
//   0  magic "TOMELONG"          8  u32 version       12 u32 header size (128)
//   16 u64 image length          24 u32 lines         28 u32 sections
//   32 u64 identity: a hash of every byte after the header
//   40 u64 classic header (HeaderSize bytes)   48 u64 dictionary (DictionarySize bytes)
//   56 u64 line index: lines + 1 u32 offsets into the text; entry n - 1 is where
//          line n starts, the last entry the text's length
//   64 u64 section table: one u32 per section, its first line
//   72 u64 menu table: one 8-byte record per section: u32 offset of its text in
//          the menu text, u16 length, u8 heading level (1 for the top), u8 0
//   80 u64 menu text offset      88 u64 menu text size
//   96 u64 text offset           104 u64 text size
//   112..127 zero
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/little_endian.h"

namespace tome {

inline constexpr std::string_view LargeMagic = "TOMELONG";
inline constexpr uint32_t LargeFormatVersion = 1;
inline constexpr std::size_t LargeHeaderSize = 128;
inline constexpr std::size_t LargeMenuRecordSize = 8;
// What a large image holds at most: its length travels in the trailer's 32
// bits, and a line number must fit an int everywhere the reader keeps one.
inline constexpr uint64_t MaxLargeImage = 0xFFFFFFFFu;
inline constexpr uint32_t MaxLargeLines = 1u << 26;
inline constexpr std::size_t MaxMenuTextLength = 255;

struct LargeHeader {
  uint32_t version = 0;
  uint64_t imageLength = 0;
  uint32_t lines = 0;
  uint32_t sections = 0;
  uint64_t identity = 0;
  uint64_t classicHeader = 0;
  uint64_t dictionary = 0;
  uint64_t lineIndex = 0;
  uint64_t sectionTable = 0;
  uint64_t menuTable = 0;
  uint64_t menuText = 0;
  uint64_t menuTextSize = 0;
  uint64_t text = 0;
  uint64_t textSize = 0;
};

enum class LargeImageKind {
  NotLarge,  // does not start with the magic
  Newer,     // a version this reader does not know
  Damaged,   // a table or block that does not lie inside the image
  Valid,
};

struct LargeImageCheck {
  LargeImageKind kind = LargeImageKind::NotLarge;
  LargeHeader header;  // Valid, and the version for Newer
};

// Judges an image from its header alone: every block and table lies inside
// the image and has the size its counts give. Reads nothing of the text or
// the tables, so that start-up stays as fast for 1 GB as for 1 KB; readers of
// the tables still bound every offset they take from them.
LargeImageCheck CheckLargeImage(std::span<const uint8_t> image);

// The identity field: a 64-bit hash of the bytes after the header.
uint64_t LargeImageIdentity(std::span<const uint8_t> afterHeader);

struct LargeMenuItem {
  std::string text;  // at most MaxMenuTextLength bytes
  uint8_t level = 1;
};

struct LargeImageParts {
  std::span<const uint8_t> classicHeader;  // HeaderSize bytes, tables empty
  std::span<const uint8_t> dictionary;     // DictionarySize bytes
  // Stored bytes of each line, without the closing 13.
  const std::vector<std::string>* lines = nullptr;
  std::vector<uint32_t> sectionStarts;
  std::vector<LargeMenuItem> menu;  // one per section
};

// Lays the parts out as a large image; empty when they do not fit its limits.
std::vector<uint8_t> AssembleLargeImage(const LargeImageParts& parts);

// The same for a book whose lines lie end to end, each closed by 13, at the
// start of `image` (parts.lines unused): lineStarts holds where each starts
// and, last, the text's length, as the line index stores them. The text moves
// up in place to make room for the header and tables, so that a book of a
// gigabyte is never held twice; false, and `image` left as it was, when the
// parts do not fit the format's limits.
bool AssembleLargeImageAround(std::vector<uint8_t>& image, std::span<const uint32_t> lineStarts,
                              const LargeImageParts& parts);

}  // namespace tome
