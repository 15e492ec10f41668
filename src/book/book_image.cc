/*
 * Keeps the book's four blocks behind spans and reads header fields through them. LoadImageBytes
 * fills static storage, while ViewImage points the spans at the caller's memory without copying;
 * each moves all four together, so that header and text belong to the same image. Before either
 * has run, the spans show zeroed storage and the counts are 0.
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
  // An earlier ViewImage may have left the spans on another image, and the copies would then land
  // there.
  BookHeader = HeaderStorage;
  FirstTextStore = FirstStoreStorage;
  SecondTextStore = SecondStoreStorage;
  PackDictionary = DictionaryStorage;
  std::memcpy(BookHeader.data(), image, HeaderSize);
  std::memcpy(FirstTextStore.data(), image + FirstStoreOffset, StoreSize);
  std::memcpy(SecondTextStore.data(), image + SecondStoreOffset, StoreSize);
  std::memcpy(PackDictionary.data(), image + DictionaryOffset, DictionarySize);
}

void ViewImage(uint8_t* image) {
  BookHeader = std::span<uint8_t, HeaderSize>(image, HeaderSize);
  FirstTextStore = std::span<uint8_t, StoreSize>(image + FirstStoreOffset, StoreSize);
  SecondTextStore = std::span<uint8_t, StoreSize>(image + SecondStoreOffset, StoreSize);
  PackDictionary = std::span<uint8_t, DictionarySize>(image + DictionaryOffset, DictionarySize);
}

std::string_view HeaderString(std::size_t offset, std::size_t capacity) {
  // The length byte may exceed the field: 200 in a field of 70 gives 70 characters.
  std::size_t length = std::min<std::size_t>(BookHeader[offset], capacity);
  // The view points into the header itself, so it lasts only as long as the image does.
  return {reinterpret_cast<const char*>(&BookHeader[offset + 1]), length};
}

int HeaderLineCount() {
  return std::min<int>(HeaderWord(header::LineCount), MaxLines);
}
int SectionCount() {
  return std::min<int>(BookHeader[header::SectionCount], MaxSections);
}
int MenuEntryCount() {
  return std::min<int>(BookHeader[header::MenuEntryCount], MaxMenuEntries);
}

uint16_t SectionStarts(int i) {
  return HeaderWord(SectionStartOffset(i));
}
uint16_t LineIndex(int n) {
  return HeaderWord(LineIndexOffset(n));
}

}  // namespace tome
