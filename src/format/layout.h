// The book image's layout: its blocks, the header's fields and the records of
// its tables. The reader, tomec's image writer and its image reader all take
// every offset from here.
#pragma once

#include <cstddef>
#include <cstdint>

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
// A menu of this many entries or more has three columns, which show this many
// characters of each entry.
inline constexpr int ThreeColumnEntries = 33;
inline constexpr std::size_t ThreeColumnWidth = 22;

// Offsets of the header fields.
namespace header {
inline constexpr std::size_t LeftMargin = 1;
inline constexpr std::size_t ColourScheme = 2;
inline constexpr std::size_t BookColours = 3;  // status, normal, code 6, code 16, code 3
inline constexpr std::size_t MenuColours = 8;  // first, second
inline constexpr std::size_t BookTitle = 10;
inline constexpr std::size_t HeadingCount = 41;
inline constexpr std::size_t MenuHeadingsBase = 1;
inline constexpr std::size_t MenuStyle = 165;
inline constexpr std::size_t MenuEntryCount = 166;
inline constexpr std::size_t MenuEntriesBase = 126;
inline constexpr std::size_t FirstStoreLines = 2463;
inline constexpr std::size_t LineCount = 2477;  // line index entry 0
inline constexpr std::size_t LineIndexBase = 2477;
inline constexpr std::size_t SectionCount = 36079;
inline constexpr std::size_t SectionStartsBase = 36078;
inline constexpr std::size_t PackedText = 36360;
inline constexpr std::size_t InfoLineCount = 36361;
inline constexpr std::size_t InfoLinesBase = 36303;
inline constexpr std::size_t TitleCapacity = 30;
inline constexpr std::size_t MenuTextCapacity = 40;
inline constexpr std::size_t InfoLineCapacity = 58;
}  // namespace header

// Texts are a length byte followed by their capacity of characters.
inline constexpr std::size_t DictionaryEntryCapacity = 6;
inline constexpr std::size_t MenuRecordSize = 1 + header::MenuTextCapacity;
inline constexpr std::size_t InfoRecordSize = 1 + header::InfoLineCapacity;
inline constexpr std::size_t DictionaryRecordSize = 1 + DictionaryEntryCapacity;

// Header offsets of the tables' records; the tables count from 1.
constexpr std::size_t MenuHeadingOffset(std::size_t i) {
  return header::MenuHeadingsBase + MenuRecordSize * i;
}
constexpr std::size_t MenuEntryOffset(std::size_t i) {
  return header::MenuEntriesBase + MenuRecordSize * i;
}
constexpr std::size_t InfoLineOffset(std::size_t i) {
  return header::InfoLinesBase + InfoRecordSize * i;
}
constexpr std::size_t SectionStartOffset(std::size_t i) {
  return header::SectionStartsBase + 2 * i;
}
constexpr std::size_t LineIndexOffset(std::size_t n) {
  return header::LineIndexBase + 2 * n;
}
// Entry k (0..127), from the start of the dictionary block.
constexpr std::size_t DictionaryEntryOffset(std::size_t k) {
  return DictionaryRecordSize * k;
}

// A stored line ends with 13; a cell line starts with 27 (runs of attribute,
// character, count) or 0 (runs of character and count in the normal colour).
inline constexpr uint8_t LineEnd = 13;
inline constexpr uint8_t CellLineWithAttributes = 27;
inline constexpr uint8_t CellLineWithoutAttributes = 0;
// In a packed line, byte 127 + k stands for dictionary entry k.
inline constexpr uint8_t FirstDictionaryCode = 127;
inline constexpr uint8_t LastDictionaryCode = FirstDictionaryCode + DictionaryEntries - 1;

}  // namespace tome
