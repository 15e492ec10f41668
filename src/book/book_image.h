// The book image: header, two text stores and the dictionary, as the reader
// carries them. Header fields are read where they lie in the image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tome {

inline constexpr std::size_t HeaderSize = 36960;
inline constexpr std::size_t StoreSize = 64512;
inline constexpr std::size_t DictionarySize = 896;
inline constexpr std::size_t ImageSize = HeaderSize + 2 * StoreSize + DictionarySize;

// Where the blocks lie in an image file.
inline constexpr std::size_t FirstStoreOffset = HeaderSize;
inline constexpr std::size_t SecondStoreOffset = HeaderSize + StoreSize;
inline constexpr std::size_t DictionaryOffset = HeaderSize + 2 * StoreSize;

inline constexpr int MaxLines = 16800;
inline constexpr int MaxSections = 140;
inline constexpr int MaxMenuEntries = 56;
inline constexpr int MaxHeadings = 3;
inline constexpr int MaxInfoLines = 10;
inline constexpr int DictionaryEntries = 128;

// Offsets of the header fields.
namespace header {
inline constexpr std::size_t LeftMargin = 1;
inline constexpr std::size_t ColourScheme = 2;
inline constexpr std::size_t BookColours = 3;  // status, normal, code 6, code 16, code 3
inline constexpr std::size_t MenuColours = 8;  // first, second
inline constexpr std::size_t BookTitle = 10;
inline constexpr std::size_t HeadingCount = 41;
inline constexpr std::size_t MenuHeadingsBase = 1;  // heading i at 1 + 41 i
inline constexpr std::size_t MenuStyle = 165;
inline constexpr std::size_t MenuEntryCount = 166;
inline constexpr std::size_t MenuEntriesBase = 126;  // entry i at 126 + 41 i
inline constexpr std::size_t FirstStoreLines = 2463;
inline constexpr std::size_t LineCount = 2477;  // line index entry 0
inline constexpr std::size_t LineIndexBase = 2477;  // entry n at 2477 + 2 n
inline constexpr std::size_t SectionCount = 36079;
inline constexpr std::size_t SectionStartsBase = 36078;  // section i at 36078 + 2 i
inline constexpr std::size_t PackedText = 36360;
inline constexpr std::size_t InfoLineCount = 36361;
inline constexpr std::size_t InfoLinesBase = 36303;  // line i at 36303 + 59 i
inline constexpr std::size_t TitleCapacity = 30;
inline constexpr std::size_t MenuTextCapacity = 40;
inline constexpr std::size_t InfoLineCapacity = 58;
}  // namespace header

// The image the reader carries, as its four blocks; read-only but for the few
// header bytes the reader changes in memory (colour scheme, menu style, menu
// entry lengths). Separate objects, so that no read can pass from one to the next
// unnoticed by a checking build; defined in one file, because AddressSanitizer
// guards no inline variable.
extern std::array<uint8_t, HeaderSize> BookHeader;
extern std::array<uint8_t, StoreSize> FirstTextStore;
extern std::array<uint8_t, StoreSize> SecondTextStore;
extern std::array<uint8_t, DictionarySize> PackDictionary;

// Takes an image laid out as header, first store, second store, dictionary.
void LoadImageBytes(const uint8_t* image);

inline uint8_t& HeaderByte(std::size_t offset) { return BookHeader[offset]; }
inline uint16_t HeaderWord(std::size_t offset) {
  return static_cast<uint16_t>(BookHeader[offset] | BookHeader[offset + 1] << 8);
}
// A string[capacity] field: its length byte, cut to the capacity, and its characters.
std::string_view HeaderString(std::size_t offset, std::size_t capacity);

inline uint8_t LeftMargin() { return BookHeader[header::LeftMargin]; }
inline uint8_t& ColourScheme() { return BookHeader[header::ColourScheme]; }
// 0 status, 1 normal, 2 code 6, 3 code 16, 4 code 3.
inline uint8_t BookColours(int i) { return BookHeader[header::BookColours + i]; }
inline std::string_view BookTitle() {
  return HeaderString(header::BookTitle, header::TitleCapacity);
}
inline bool PackedText() { return BookHeader[header::PackedText] != 0; }
inline uint16_t FirstStoreLines() { return HeaderWord(header::FirstStoreLines); }
// The header's counts, kept within what the layout can hold.
int HeaderLineCount();
int SectionCount();
int MenuEntryCount();
// Menu entry i's text, 1 <= i <= MaxMenuEntries.
inline std::string_view MenuEntries(int i) {
  return HeaderString(header::MenuEntriesBase + 41 * static_cast<std::size_t>(i),
                      header::MenuTextCapacity);
}
// Section i's first line, 1 <= i <= SectionCount().
uint16_t SectionStarts(int i);
// Byte offset of line n's first byte within its store, 1 <= n <= MaxLines.
uint16_t LineIndex(int n);

// Entry k (0..127) of the dictionary.
inline std::string_view DictionaryEntry(int k) {
  const uint8_t* at = &PackDictionary[7 * static_cast<std::size_t>(k)];
  return {reinterpret_cast<const char*>(at + 1), *at < 6 ? *at : std::size_t{6}};
}

}  // namespace tome
