// The book image: header, two text stores and the dictionary, as the reader
// carries them. Header fields are read where they lie in the image.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "format/large_image.h"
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

// A large image's text and tables, where the image lies; text is null while
// the reader carries a classic image. Its counts come from a header that
// CheckLargeImage found sound; the entries of its tables are bounded where
// they are read.
struct LargeBookView {
  const uint8_t* text = nullptr;
  uint32_t textSize = 0;
  const uint8_t* lineIndex = nullptr;
  const uint8_t* sectionTable = nullptr;
  const uint8_t* menuTable = nullptr;
  const uint8_t* menuText = nullptr;
  uint64_t menuTextSize = 0;
  int lines = 0;
  int sections = 0;
  uint64_t identity = 0;  // the header's hash of the image, as tomec wrote it
};
inline LargeBookView LargeBook;
inline bool IsLargeBook() {
  return LargeBook.text != nullptr;
}
// Views a large image that CheckLargeImage judged Valid with header h; its
// classic header and dictionary become BookHeader and PackDictionary.
void ViewLargeImage(uint8_t* image, const LargeHeader& h);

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
// The image's counts, kept within what its layout can hold. A large book has
// a menu entry for every section.
int HeaderLineCount();
int SectionCount();
int MenuEntryCount();
// Menu entry i's text, 1 <= i <= MenuEntryCount() (a classic image: up to
// MaxMenuEntries); empty where a large image's record points outside its text.
std::string_view MenuEntries(int i);
// Menu entry i's heading level, 1 for the top; always 1 in a classic image.
int MenuLevel(int i);
// Section i's first line, 1 <= i <= SectionCount(); within 1..LineCount in a
// large image.
int SectionStarts(int i);
// Byte offset of line n's first byte within its store, 1 <= n <= the line
// count; past the store for any other n in a large image.
uint32_t LineIndex(int n);

// Entry k (0..127) of the dictionary.
inline std::string_view DictionaryEntry(int k) {
  const uint8_t* at = &PackDictionary[DictionaryEntryOffset(static_cast<std::size_t>(k))];
  return {reinterpret_cast<const char*>(at + 1),
          std::min<std::size_t>(*at, DictionaryEntryCapacity)};
}

}  // namespace tome
