/*
 * Takes an image apart into a BookLayout, undoing what WriteImage lays down. ReadImage settles the
 * image size first, then reads the header, section table, dictionary and lines in turn, checking
 * counts and text lengths before using them and stopping at the first that is out of range.
 * DecodeCellLine is a separate step for one stored line, which ReadImage leaves encoded.
 */
#include "tomec/image_reader.h"

#include <cstring>

#include "format/cell_escape.h"
#include "format/layout.h"

namespace tome {

namespace {

// Low byte first: 0x34, 0x12 gives 0x1234. The caller must make sure that both bytes lie inside
// the image.
unsigned Word(const std::vector<uint8_t>& image, std::size_t at) {
  return image[at] | image[at + 1] << 8;
}

// The length byte comes first and is held against capacity before any text is copied; on failure
// out is untouched.
bool ReadString(const std::vector<uint8_t>& image, std::size_t at, std::size_t capacity,
                std::string& out) {
  if (image[at] > capacity) return false;
  out.assign(reinterpret_cast<const char*>(&image[at + 1]), image[at]);
  return true;
}

// The offset functions count from 1 while out counts from 0, hence offset(i + 1) for out[i].
bool ReadStrings(const std::vector<uint8_t>& image, std::size_t countAt, std::size_t limit,
                 std::size_t (*offset)(std::size_t), std::size_t capacity,
                 std::vector<std::string>& out) {
  std::size_t count = image[countAt];
  if (count > limit) return false;
  out.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!ReadString(image, offset(i + 1), capacity, out[i])) return false;
  }
  return true;
}

// One byte of a cell run: the escapes 0, 0, digit stand for the bytes a line cannot hold.
uint8_t CellByte(std::string_view s, std::size_t& p) {
  if (p + 1 < s.size() && s[p] == 0 && s[p + 1] == 0) {
    char digit = p + 2 < s.size() ? s[p + 2] : '\0';
    // An escape cut off before its digit leaves p one past the size, so callers must test with >=,
    // not ==.
    p += 3;
    return EscapedByte(static_cast<uint8_t>(digit));
  }
  return static_cast<uint8_t>(s[p++]);
}

}  // namespace

// After the marker byte come runs of [attribute,] character, count: without attributes, 'A', 3
// gives three cells of 'A'. A run cut short at the end is dropped, and a count of 0 adds nothing.
std::vector<Cell> DecodeCellLine(std::string_view stored, bool& attributes) {
  attributes = !stored.empty() && stored[0] == CellLineWithAttributes;
  std::vector<Cell> cells;
  for (std::size_t p = 1; p < stored.size();) {
    Cell c;
    if (attributes) c.attr = CellByte(stored, p);
    if (p >= stored.size()) break;
    c.ch = CellByte(stored, p);
    if (p >= stored.size()) break;
    uint8_t count = CellByte(stored, p);
    cells.insert(cells.end(), count, c);
  }
  return cells;
}

bool ReadImage(const std::vector<uint8_t>& image, BookLayout& book, std::string& error) {
  book = {};
  // The reads below index the image directly, so the size has to be settled before them.
  if (image.size() != ImageSize) {
    error =
        "an image is " + std::to_string(ImageSize) + " bytes, not " + std::to_string(image.size());
    return false;
  }
  book.leftMargin = image[header::LeftMargin];
  book.colourScheme = image[header::ColourScheme];
  std::memcpy(book.bookColours.data(), &image[header::BookColours], book.bookColours.size());
  std::memcpy(book.menuColours.data(), &image[header::MenuColours], book.menuColours.size());
  book.menuStyle = image[header::MenuStyle];
  book.packed = image[header::PackedText] != 0;
  if (!ReadString(image, header::BookTitle, header::TitleCapacity, book.title) ||
      !ReadStrings(image, header::HeadingCount, MaxHeadings, MenuHeadingOffset,
                   header::MenuTextCapacity, book.headings) ||
      !ReadStrings(image, header::MenuEntryCount, MaxMenuEntries, MenuEntryOffset,
                   header::MenuTextCapacity, book.menuEntries) ||
      !ReadStrings(image, header::InfoLineCount, MaxInfoLines, InfoLineOffset,
                   header::InfoLineCapacity, book.infoLines)) {
    error = "a count or a text length in the header is past its limit";
    return false;
  }

  std::size_t sections = image[header::SectionCount];
  if (sections > MaxSections) {
    error = "more than 140 sections";
    return false;
  }
  for (std::size_t i = 1; i <= sections; ++i) {
    book.sectionStarts.push_back(static_cast<int>(Word(image, SectionStartOffset(i))));
  }

  // All slots are read, then the empty ones at the end are dropped, because WriteImage fills
  // unused slots with empty strings. Empty ones between used entries stay, so the entries keep
  // their indices.
  for (int k = 0; k < DictionaryEntries; ++k) {
    std::string entry;
    if (!ReadString(image, DictionaryOffset + DictionaryEntryOffset(static_cast<std::size_t>(k)),
                    DictionaryEntryCapacity, entry)) {
      error = "dictionary entry " + std::to_string(k) + " is longer than " +
              std::to_string(DictionaryEntryCapacity) + " characters";
      return false;
    }
    book.dictionary.push_back(entry);
  }
  while (!book.dictionary.empty() && book.dictionary.back().empty()) book.dictionary.pop_back();

  unsigned lines = Word(image, header::LineCount);
  unsigned firstStoreLines = Word(image, header::FirstStoreLines);
  if (lines > MaxLines || firstStoreLines > lines) {
    error = "the line count or the first store's line count is past its limit";
    return false;
  }
  for (unsigned n = 1; n <= lines; ++n) {
    std::size_t store = n <= firstStoreLines ? FirstStoreOffset : SecondStoreOffset;
    std::size_t at = Word(image, LineIndexOffset(n));
    const uint8_t* begin = &image[store];
    // The offset is checked before it is used, and the search stops at the end of the store, so a
    // line cannot run on into what follows.
    const void* end = at < StoreSize ? std::memchr(begin + at, LineEnd, StoreSize - at) : nullptr;
    if (!end) {
      error = "line " + std::to_string(n) + " does not end inside its store";
      return false;
    }
    book.lines.emplace_back(reinterpret_cast<const char*>(begin + at),
                            static_cast<const uint8_t*>(end) - (begin + at));
  }
  return true;
}

}  // namespace tome
