#include "book/book_image.h"

#include <algorithm>

namespace tome {

std::string_view HeaderString(std::size_t offset, std::size_t capacity) {
  std::size_t length = std::min<std::size_t>(BookImage[offset], capacity);
  return {reinterpret_cast<const char*>(&BookImage[offset + 1]), length};
}

int HeaderLineCount() { return std::min<int>(HeaderWord(header::LineCount), MaxLines); }
int SectionCount() { return std::min<int>(BookImage[header::SectionCount], MaxSections); }
int MenuEntryCount() { return std::min<int>(BookImage[header::MenuEntryCount], MaxMenuEntries); }

uint16_t SectionStarts(int i) { return HeaderWord(header::SectionStartsBase + 2 * i); }
uint16_t LineIndex(int n) { return HeaderWord(header::LineIndexBase + 2 * n); }

std::string_view DictionaryEntry(int k) {
  std::size_t at = DictionaryOffset + 7 * static_cast<std::size_t>(k);
  std::size_t length = std::min<std::size_t>(BookImage[at], 6);
  return {reinterpret_cast<const char*>(&BookImage[at + 1]), length};
}

}  // namespace tome
