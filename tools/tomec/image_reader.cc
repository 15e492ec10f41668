/*
 * Turns the bytes of an image back into a BookLayout. ReadImage picks the path: a classic image is
 * read straight from its fixed offsets, while a large one goes to ReadLargeImage, which rebuilds a
 * classic image from its header and dictionary, passes that back to ReadImage, then appends lines,
 * sections and menu entries from its own tables. The readers stop at the first inconsistency with
 * false and a message, and the layout may then be partly filled. DecodeCellLine stands apart and
 * expands the runs of one stored line.
 */
#include "tomec/image_reader.h"

#include <cstring>

#include "format/cell_escape.h"
#include "format/large_image.h"
#include "format/layout.h"

namespace tome {

namespace {

// Low byte first: 0x2C, 0x01 gives 300. The caller must know that both bytes lie inside the image.
unsigned Word(const std::vector<uint8_t>& image, std::size_t at) {
  return image[at] | image[at + 1] << 8;
}

// A length byte, then the characters; what follows them up to the capacity is ignored. Only the
// length is checked here, so the whole field must lie inside the image.
bool ReadString(const std::vector<uint8_t>& image, std::size_t at, std::size_t capacity,
                std::string& out) {
  if (image[at] > capacity) return false;
  out.assign(reinterpret_cast<const char*>(&image[at + 1]), image[at]);
  return true;
}

// The offset functions number their items from 1, hence i + 1 below.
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
  // Two zeros are needed to open an escape, so a lone zero stands for itself. An escape cut off
  // before its digit still moves p by 3, past the end, which is why callers test p >= size and not
  // equality.
  if (p + 1 < s.size() && s[p] == 0 && s[p + 1] == 0) {
    char digit = p + 2 < s.size() ? s[p + 2] : '\0';
    p += 3;
    return EscapedByte(static_cast<uint8_t>(digit));
  }
  return static_cast<uint8_t>(s[p++]);
}

}  // namespace

std::vector<Cell> DecodeCellLine(std::string_view stored, bool& attributes) {
  attributes = !stored.empty() && stored[0] == CellLineWithAttributes;
  std::vector<Cell> cells;
  // Byte 0 is the line's kind, so cells start at 1. With attributes, 7, 'a', 3 gives three cells
  // of 'a' with attribute 7; without them a run is only character and count. A run cut short is
  // dropped and those before it are kept.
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

namespace {

// A large image: its classic header read as a classic image's (its tables
// empty), then its own tables, every offset bounded.
bool ReadLargeImage(const std::vector<uint8_t>& image, BookLayout& book, std::string& error) {
  LargeImageCheck check = CheckLargeImage(image);
  if (check.kind == LargeImageKind::Newer) {
    error = "a large image of format " + std::to_string(check.header.version) +
            ", newer than this tomec knows (" + std::to_string(LargeFormatVersion) + ")";
    return false;
  }
  if (check.kind != LargeImageKind::Valid) {
    error = "a large image whose header points outside it";
    return false;
  }
  const LargeHeader& h = check.header;
  // Only the header and the dictionary are filled in; the text stores stay blank, so the header
  // must count no lines.
  std::vector<uint8_t> classic(ImageSize, ' ');
  std::memcpy(classic.data(), &image[h.classicHeader], HeaderSize);
  std::memcpy(&classic[DictionaryOffset], &image[h.dictionary], DictionarySize);
  // This must come before the tables are read, because ReadImage empties the book first.
  if (!ReadImage(classic, book, error)) return false;
  if (!book.lines.empty() || !book.sectionStarts.empty() || !book.menuEntries.empty()) {
    error = "its classic header holds lines, sections or menu entries";
    return false;
  }
  const uint8_t* b = image.data();
  uint32_t previous = 0;
  for (uint32_t n = 0; n < h.lines; ++n) {
    uint32_t start = ReadLe32(b + h.lineIndex + 4 * n);
    // The index has one entry more than there are lines: each line's end is the next one's start.
    // Entries 10 and 15 give four characters, with LineEnd at 14. Requiring end > start leaves
    // room for that byte, so an empty line takes one.
    uint32_t end = ReadLe32(b + h.lineIndex + 4 * (n + 1));
    if (start < previous || end <= start || end > h.textSize || b[h.text + end - 1] != LineEnd) {
      error = "line " + std::to_string(n + 1) + " does not lie inside the text, closed";
      return false;
    }
    book.lines.emplace_back(reinterpret_cast<const char*>(b + h.text + start), end - start - 1);
    previous = end;
  }
  for (uint32_t i = 0; i < h.sections; ++i) {
    uint32_t start = ReadLe32(b + h.sectionTable + 4 * i);
    const uint8_t* record = b + h.menuTable + LargeMenuRecordSize * i;
    // A record is a 4-byte offset, a 2-byte size and a level. The 64-bit types keep at + size from
    // wrapping round to a small sum that would pass the test.
    uint64_t at = ReadLe32(record), size = record[4] | record[5] << 8;
    if (start < 1 || start > h.lines || at + size > h.menuTextSize || size > MaxMenuTextLength) {
      error = "section " + std::to_string(i + 1) + " or its menu entry lies outside the book";
      return false;
    }
    book.sectionStarts.push_back(static_cast<int>(start));
    book.menuEntries.emplace_back(reinterpret_cast<const char*>(b + h.menuText + at), size);
    book.menuLevels.push_back(record[6]);
  }
  return true;
}

}  // namespace

bool ReadImage(const std::vector<uint8_t>& image, BookLayout& book, std::string& error) {
  book = {};
  // Asked before the size test, which holds for classic images only.
  if (CheckLargeImage(image).kind != LargeImageKind::NotLarge)
    return ReadLargeImage(image, book, error);
  // The exact size is what lets the header reads below use fixed offsets without bounds checks.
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

  for (int k = 0; k < DictionaryEntries; ++k) {
    std::string entry;
    if (!ReadString(image, DictionaryOffset + DictionaryEntryOffset(static_cast<std::size_t>(k)),
                    DictionaryEntryCapacity, entry)) {
      error = "dictionary entry " + std::to_string(k) + " is longer than " +
              std::to_string(DictionaryEntryCapacity) + " characters";
      return false;
    }
    // Empty entries are kept so that entry k stays at index k; only those at the end are then
    // trimmed: "a", "", "b", "" leaves three.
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
    // Testing at first keeps StoreSize - at from wrapping, and the search cannot run on into
    // whatever follows the store.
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
