/*
 * Gives the rest of the reader one way to read a book, whichever of two layouts its image has. A
 * load copies the image or points the views at it, and so picks the layout: LargeBook.text is null
 * for a classic book and set for a large one, and the accessors branch on that. Before a load the
 * views show zeroed storage, so the counts are 0.
 */
#include "book/book_image.h"

#include <algorithm>
#include <cstring>

namespace tome {

namespace {

std::array<uint8_t, HeaderSize> HeaderStorage{};
std::array<uint8_t, StoreSize> FirstStoreStorage{};
std::array<uint8_t, StoreSize> SecondStoreStorage{};
std::array<uint8_t, DictionarySize> DictionaryStorage{};

}  // namespace

std::span<uint8_t, HeaderSize> BookHeader{HeaderStorage};
std::span<uint8_t, StoreSize> FirstTextStore{FirstStoreStorage};
std::span<uint8_t, StoreSize> SecondTextStore{SecondStoreStorage};
std::span<uint8_t, DictionarySize> PackDictionary{DictionaryStorage};

void LoadImageBytes(const uint8_t* image) {
  // Without this the accessors would go on reading the tables of a large book loaded before.
  LargeBook = {};
  // The views may still point into an image from ViewImage; they go back to the storage first, or
  // the copies below would overwrite that image.
  BookHeader = HeaderStorage;
  FirstTextStore = FirstStoreStorage;
  SecondTextStore = SecondStoreStorage;
  PackDictionary = DictionaryStorage;
  std::memcpy(BookHeader.data(), image, HeaderSize);
  std::memcpy(FirstTextStore.data(), image + FirstStoreOffset, StoreSize);
  std::memcpy(SecondTextStore.data(), image + SecondStoreOffset, StoreSize);
  std::memcpy(PackDictionary.data(), image + DictionaryOffset, DictionarySize);
}

// The image is not const because writes through the views, such as a change of colour scheme, land
// in it.
void ViewImage(uint8_t* image) {
  LargeBook = {};
  BookHeader = std::span<uint8_t, HeaderSize>(image, HeaderSize);
  FirstTextStore = std::span<uint8_t, StoreSize>(image + FirstStoreOffset, StoreSize);
  SecondTextStore = std::span<uint8_t, StoreSize>(image + SecondStoreOffset, StoreSize);
  PackDictionary = std::span<uint8_t, DictionarySize>(image + DictionaryOffset, DictionarySize);
}

// The two text stores keep their former views: a large book's text is reached through
// LargeBook.text alone.
void ViewLargeImage(uint8_t* image, const LargeHeader& h) {
  BookHeader = std::span<uint8_t, HeaderSize>(image + h.classicHeader, HeaderSize);
  PackDictionary = std::span<uint8_t, DictionarySize>(image + h.dictionary, DictionarySize);
  LargeBook.text = image + h.text;
  LargeBook.textSize = static_cast<uint32_t>(h.textSize);
  LargeBook.lineIndex = image + h.lineIndex;
  LargeBook.sectionTable = image + h.sectionTable;
  LargeBook.menuTable = image + h.menuTable;
  LargeBook.menuText = image + h.menuText;
  LargeBook.menuTextSize = h.menuTextSize;
  LargeBook.lines = static_cast<int>(h.lines);
  LargeBook.sections = static_cast<int>(h.sections);
  LargeBook.identity = h.identity;
}

std::string_view HeaderString(std::size_t offset, std::size_t capacity) {
  // A length byte of 200 in a field of capacity 60 gives 60, so the view never runs into the next
  // field.
  std::size_t length = std::min<std::size_t>(BookHeader[offset], capacity);
  return {reinterpret_cast<const char*>(&BookHeader[offset + 1]), length};
}

int HeaderLineCount() {
  if (IsLargeBook()) return LargeBook.lines;
  return std::min<int>(HeaderWord(header::LineCount), MaxLines);
}
int SectionCount() {
  if (IsLargeBook()) return LargeBook.sections;
  return std::min<int>(BookHeader[header::SectionCount], MaxSections);
}
int MenuEntryCount() {
  if (IsLargeBook()) return LargeBook.sections;
  return std::min<int>(BookHeader[header::MenuEntryCount], MaxMenuEntries);
}

namespace {

// Large menu record i (1-based): where its text lies, its length and level.
const uint8_t* LargeMenuRecord(int i) {
  // Does not test i; the callers do so before they read the record.
  return LargeBook.menuTable + LargeMenuRecordSize * static_cast<std::size_t>(i - 1);
}

}  // namespace

std::string_view MenuEntries(int i) {
  if (!IsLargeBook()) {
    return HeaderString(MenuEntryOffset(static_cast<std::size_t>(i)), header::MenuTextCapacity);
  }
  if (i < 1 || i > LargeBook.sections) return {};
  const uint8_t* record = LargeMenuRecord(i);
  uint64_t at = ReadLe32(record);
  // The length is stored low byte first: 0x2C, 0x01 is 300.
  uint64_t length = static_cast<uint64_t>(record[4] | record[5] << 8);
  // The first test keeps the subtraction from wrapping below zero. With 100 bytes of text, a
  // record at 90 of length 20 is turned down, since only 10 are left.
  if (at > LargeBook.menuTextSize || length > LargeBook.menuTextSize - at) return {};
  return {reinterpret_cast<const char*>(LargeBook.menuText + at), static_cast<std::size_t>(length)};
}

int MenuLevel(int i) {
  if (!IsLargeBook() || i < 1 || i > LargeBook.sections) return 1;
  // A level byte of 0 counts as the top level, 1.
  return std::max<int>(LargeMenuRecord(i)[6], 1);
}

int SectionStarts(int i) {
  if (!IsLargeBook()) return HeaderWord(SectionStartOffset(static_cast<std::size_t>(i)));
  if (i < 1 || i > LargeBook.sections) return 1;
  uint32_t start = ReadLe32(LargeBook.sectionTable + 4 * static_cast<std::size_t>(i - 1));
  // In a book of 1200 lines, a start of 0 becomes 1 and one of 5000 becomes 1200. std::clamp needs
  // the book to have at least one line.
  return static_cast<int>(std::clamp<uint32_t>(start, 1, static_cast<uint32_t>(LargeBook.lines)));
}

uint32_t LineIndex(int n) {
  // n is not tested for a classic book, so the caller has to keep it within the line count.
  if (!IsLargeBook()) return HeaderWord(LineIndexOffset(static_cast<std::size_t>(n)));
  // One past the last line gives the end of the text instead of a read beyond the index.
  if (n < 1 || n > LargeBook.lines) return LargeBook.textSize;
  return ReadLe32(LargeBook.lineIndex + 4 * static_cast<std::size_t>(n - 1));
}

}  // namespace tome
