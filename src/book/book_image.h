// The book image: header, two text stores and the dictionary, as the reader
// carries them. Header fields are read where they lie in the image.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "format/layout.h"

namespace tome {

// The image the reader carries, as its four blocks; read-only but for the few
// header bytes the reader changes in memory (colour scheme, menu style, menu
// entry lengths). Views: of storage of their own, four separate objects so that
// no read can pass from one to the next unnoticed by a checking build (defined
// in one file, because AddressSanitizer guards no inline variable); or of the
// image where it lies in memory, as the reader's own file mapped.
extern std::span<uint8_t, HeaderSize> BookHeader;
extern std::span<uint8_t, StoreSize> FirstTextStore;
extern std::span<uint8_t, StoreSize> SecondTextStore;
extern std::span<uint8_t, DictionarySize> PackDictionary;

// Copies an image laid out as header, first store, second store, dictionary
// into the blocks' own storage, and views that.
void LoadImageBytes(const uint8_t* image);
// Views an image laid out the same way, where it lies; it must outlive the views.
void ViewImage(uint8_t* image);

inline uint8_t& HeaderByte(std::size_t offset) {
  return BookHeader[offset];
}
inline uint16_t HeaderWord(std::size_t offset) {
  return static_cast<uint16_t>(BookHeader[offset] | BookHeader[offset + 1] << 8);
}
// A string[capacity] field: its length byte, cut to the capacity, and its characters.
std::string_view HeaderString(std::size_t offset, std::size_t capacity);

inline uint8_t LeftMargin() {
  return BookHeader[header::LeftMargin];
}
inline uint8_t& ColourScheme() {
  return BookHeader[header::ColourScheme];
}
// 0 status, 1 normal, 2 code 6, 3 code 16, 4 code 3.
inline uint8_t BookColours(int i) {
  return BookHeader[header::BookColours + i];
}
inline std::string_view BookTitle() {
  return HeaderString(header::BookTitle, header::TitleCapacity);
}
inline bool PackedText() {
  return BookHeader[header::PackedText] != 0;
}
inline uint16_t FirstStoreLines() {
  return HeaderWord(header::FirstStoreLines);
}
// The header's counts, kept within what the layout can hold.
int HeaderLineCount();
int SectionCount();
int MenuEntryCount();
// Menu entry i's text, 1 <= i <= MaxMenuEntries.
inline std::string_view MenuEntries(int i) {
  return HeaderString(MenuEntryOffset(static_cast<std::size_t>(i)), header::MenuTextCapacity);
}
// Section i's first line, 1 <= i <= SectionCount().
uint16_t SectionStarts(int i);
// Byte offset of line n's first byte within its store, 1 <= n <= MaxLines.
uint16_t LineIndex(int n);

// Entry k (0..127) of the dictionary.
inline std::string_view DictionaryEntry(int k) {
  const uint8_t* at = &PackDictionary[DictionaryEntryOffset(static_cast<std::size_t>(k))];
  return {reinterpret_cast<const char*>(at + 1),
          std::min<std::size_t>(*at, DictionaryEntryCapacity)};
}

}  // namespace tome
