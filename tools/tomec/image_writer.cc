/*
 * Turns a laid-out book into image bytes at fixed offsets. WriteImage runs CheckLimits before it
 * writes, because the Image methods do no bounds checks, then fills the header, the dictionary and
 * the two text stores. WriteLargeImage works from one joined text: it lets WriteImage lay out the
 * shared header and dictionary for a book without lines, then passes those parts on with its own
 * section and menu tables. What does not fit comes back as a message beside an empty image.
 */
#include "tomec/image_writer.h"

#include <cstring>

#include "format/cell_escape.h"
#include "format/large_image.h"
#include "format/layout.h"

namespace tome {

namespace {

void AppendCellByte(std::string& out, uint8_t b) {
  if (NeedsEscape(b)) {
    // The braces matter: a string literal would end at its first zero byte. An escaped byte takes
    // three bytes, any other one.
    out += {'\0', '\0', EscapeDigit(b)};
  } else {
    out.push_back(static_cast<char>(b));
  }
}

// Offsets count from the start of the image, and callers must keep each write inside it.
class Image {
 public:
  Image() : bytes_(ImageSize, 0) {
    // Unused string positions and table entries hold "I", unused store bytes blanks.
    std::memset(&bytes_[0], 'I', HeaderSize);
    // One fill covers both stores, so the second must follow the first directly.
    std::memset(&bytes_[FirstStoreOffset], ' ', 2 * StoreSize);
    std::memset(&bytes_[DictionaryOffset], 'I', DictionarySize);
  }
  void Byte(std::size_t at, uint8_t v) { bytes_[at] = v; }
  // Low byte first: 300 is stored as 44, 1. Bits above the sixteenth are dropped.
  void Word(std::size_t at, unsigned v) {
    bytes_[at] = static_cast<uint8_t>(v & 0xFF);
    bytes_[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  // A length byte, then the text with no terminator; the rest of the slot keeps its fill.
  void String(std::size_t at, const std::string& s) {
    bytes_[at] = static_cast<uint8_t>(s.size());
    std::memcpy(&bytes_[at + 1], s.data(), s.size());
  }
  void Bytes(std::size_t at, const std::string& s) { std::memcpy(&bytes_[at], s.data(), s.size()); }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// Returns the first problem found, or an empty string. Line lengths are not judged here, but as
// WriteImage fills the stores.
std::string CheckLimits(const BookLayout& book) {
  auto tooLong = [](const std::vector<std::string>& texts, std::size_t cap) {
    for (const std::string& t : texts) {
      if (t.size() > cap) return true;
    }
    return false;
  };
  if (book.lines.size() > MaxLines) return "more than 16800 lines";
  if (book.sectionStarts.size() > MaxSections) return "more than 140 sections";
  if (book.menuEntries.size() > MaxMenuEntries) return "more than 56 menu entries";
  if (book.headings.size() > MaxHeadings) return "more than 3 menu headings";
  if (book.infoLines.size() > MaxInfoLines) return "more than 10 info lines";
  if (book.dictionary.size() > DictionaryEntries) return "more than 128 dictionary entries";
  if (book.title.size() > header::TitleCapacity) return "a title over 30 characters";
  if (tooLong(book.menuEntries, header::MenuTextCapacity)) return "a menu entry over 40 characters";
  if (tooLong(book.headings, header::MenuTextCapacity)) return "a menu heading over 40 characters";
  if (tooLong(book.infoLines, header::InfoLineCapacity)) return "an info line over 58 characters";
  if (tooLong(book.dictionary, DictionaryEntryCapacity))
    return "a dictionary entry over 6 characters";
  return {};
}

}  // namespace

std::string EncodeCellLine(const std::vector<CellRun>& runs, bool withAttributes) {
  // The marker goes in unescaped, unlike the run bytes after it.
  std::string out(
      1, static_cast<char>(withAttributes ? CellLineWithAttributes : CellLineWithoutAttributes));
  for (const CellRun& r : runs) {
    if (withAttributes) AppendCellByte(out, r.attr);
    AppendCellByte(out, r.ch);
    // Counts need escaping too: a run of 13 cells would otherwise put a line end inside the line.
    AppendCellByte(out, r.count);
  }
  return out;
}

ImageOutcome WriteImage(const BookLayout& book) {
  if (std::string problem = CheckLimits(book); !problem.empty()) return {{}, problem};
  Image img;
  img.Byte(header::LeftMargin, book.leftMargin);
  img.Byte(header::ColourScheme, book.colourScheme);
  for (int i = 0; i < 5; ++i) img.Byte(header::BookColours + i, book.bookColours[i]);
  img.Byte(header::MenuColours, book.menuColours[0]);
  img.Byte(header::MenuColours + 1, book.menuColours[1]);
  img.String(header::BookTitle, book.title);
  img.Byte(header::HeadingCount, static_cast<uint8_t>(book.headings.size()));
  for (std::size_t i = 0; i < book.headings.size(); ++i) {
    // Heading, menu, section, info and line offsets count from 1, dictionary offsets from 0.
    img.String(MenuHeadingOffset(i + 1), book.headings[i]);
  }
  img.Byte(header::MenuStyle, book.menuStyle);
  img.Byte(header::MenuEntryCount, static_cast<uint8_t>(book.menuEntries.size()));
  for (std::size_t i = 0; i < book.menuEntries.size(); ++i) {
    img.String(MenuEntryOffset(i + 1), book.menuEntries[i]);
  }
  img.Byte(header::SectionCount, static_cast<uint8_t>(book.sectionStarts.size()));
  for (std::size_t i = 0; i < book.sectionStarts.size(); ++i) {
    img.Word(SectionStartOffset(i + 1), static_cast<unsigned>(book.sectionStarts[i]));
  }
  img.Byte(header::PackedText, book.packed ? 1 : 0);
  img.Byte(header::InfoLineCount, static_cast<uint8_t>(book.infoLines.size()));
  for (std::size_t i = 0; i < book.infoLines.size(); ++i) {
    img.String(InfoLineOffset(i + 1), book.infoLines[i]);
  }
  // Every slot is written, used or not, since the fill would leave "I", 73, as its length.
  for (std::size_t k = 0; k < DictionaryEntries; ++k) {
    img.String(DictionaryOffset + DictionaryEntryOffset(k),
               k < book.dictionary.size() ? book.dictionary[k] : "");
  }

  // Lines fill the first store, then the second; none spans the two.
  std::size_t store = FirstStoreOffset;
  std::size_t used = 0;
  // Holds if the second store is never opened; the switch below lowers it.
  unsigned firstStoreLines = static_cast<unsigned>(book.lines.size());
  for (std::size_t n = 1; n <= book.lines.size(); ++n) {
    const std::string& line = book.lines[n - 1];
    // The extra byte is the line end. With 10 bytes left, a line of 9 fits; one of 10 opens the
    // second store and those 10 bytes stay blank.
    if (used + line.size() + 1 > StoreSize) {
      if (store == SecondStoreOffset) return {{}, "both text stores are full", static_cast<int>(n)};
      store = SecondStoreOffset;
      used = 0;
      firstStoreLines = static_cast<unsigned>(n - 1);
      // Needed before the write, as the fit is not tested again after the switch.
      if (line.size() + 1 > StoreSize) {
        return {{}, "a line longer than a text store", static_cast<int>(n)};
      }
    }
    img.Word(LineIndexOffset(n), static_cast<unsigned>(used));
    img.Bytes(store + used, line + static_cast<char>(LineEnd));
    used += line.size() + 1;
  }
  img.Word(header::FirstStoreLines, firstStoreLines);
  img.Word(header::LineCount, static_cast<unsigned>(book.lines.size()));
  return {img.Take(), {}};
}

ImageOutcome WriteLargeImage(BookLayout book) {
  if (book.lineStarts.empty()) {
    // Lines one by one, as tests and small tools give them, laid end to end.
    for (const std::string& line : book.lines) {
      // Tested before the append, so that the start offsets fit 32 bits.
      if (book.text.size() + line.size() + 1 > MaxLargeImage) break;
      book.lineStarts.push_back(static_cast<uint32_t>(book.text.size()));
      book.text.insert(book.text.end(), line.begin(), line.end());
      book.text.push_back(LineEnd);
    }
    // The closing entry is the text's length: "ab" and "c" give 0, 3, 5.
    book.lineStarts.push_back(static_cast<uint32_t>(book.text.size()));
    // Tells whether the loop broke off: three lines stopped at the third give three entries, not
    // four.
    if (book.lineStarts.size() != book.lines.size() + 1)
      return {{}, "more text than a large image holds (4 GiB)"};
    book.lines.clear();
  }
  std::size_t lines = book.lineStarts.size() - 1;
  if (lines == 0) return {{}, "a book without lines"};
  if (lines > MaxLargeLines) return {{}, "more than 67108864 lines"};
  if (book.menuEntries.size() != book.sectionStarts.size())
    return {{}, "a menu entry for every section"};
  // What both formats share is laid out as the classic header says; its
  // line, section and menu tables stay empty.
  BookLayout shared;
  // Copying the whole book would duplicate its text and bring in tables over the classic limits. A
  // new field that both formats use must be added here.
  shared.leftMargin = book.leftMargin;
  shared.colourScheme = book.colourScheme;
  shared.bookColours = book.bookColours;
  shared.menuColours = book.menuColours;
  shared.title = book.title;
  shared.headings = book.headings;
  shared.menuStyle = book.menuStyle;
  shared.packed = book.packed;
  shared.dictionary = book.dictionary;
  shared.infoLines = book.infoLines;
  // The classic limits on title, headings, info lines and dictionary thus hold for large images
  // too.
  ImageOutcome classic = WriteImage(shared);
  if (!classic.error.empty()) return classic;
  LargeImageParts parts;
  // Both spans point into classic.image, which must stay alive and unchanged until the image is
  // assembled.
  parts.classicHeader = std::span<const uint8_t>(classic.image).subspan(0, HeaderSize);
  parts.dictionary =
      std::span<const uint8_t>(classic.image).subspan(DictionaryOffset, DictionarySize);
  for (std::size_t i = 0; i < book.sectionStarts.size(); ++i) {
    int start = book.sectionStarts[i];
    if (start < 1 || start > static_cast<int>(lines))
      return {{}, "a section that starts past the book's lines"};
    parts.sectionStarts.push_back(static_cast<uint32_t>(start));
    // Longer entries are cut without a message, and a missing level counts as 1.
    std::string text = book.menuEntries[i].substr(0, MaxMenuTextLength);
    uint8_t level = i < book.menuLevels.size() ? book.menuLevels[i] : 1;
    parts.menu.push_back({std::move(text), level});
  }
  if (!AssembleLargeImageAround(book.text, book.lineStarts, parts))
    return {{}, "more text than a large image holds (4 GiB)"};
  return {std::move(book.text), {}};
}

}  // namespace tome
