// Lays a book out as the reader's image: header, two text stores, dictionary.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tome {

// One run of a cell line: `count` cells of `ch` in `attr`.
struct CellRun {
  uint8_t attr = 0x07;
  uint8_t ch = ' ';
  uint8_t count = 1;
};

// The stored bytes of a cell line (marker 27 with attributes, 0 without),
// with 9, 10, 13, 26, 27 and 0 written as escapes.
std::string EncodeCellLine(const std::vector<CellRun>& runs, bool withAttributes);

// Everything an image holds, in the reader's terms. Lines are their stored
// bytes without the closing 13.
struct BookLayout {
  uint8_t leftMargin = 0;
  uint8_t colourScheme = 0;
  std::array<uint8_t, 5> bookColours{0x70, 0x07, 0x0E, 0x0A, 0x0F};  // status, normal, 6, 16, 3
  std::array<uint8_t, 2> menuColours{0x1F, 0x70};
  std::string title;
  std::vector<std::string> headings;
  uint8_t menuStyle = 1;
  std::vector<std::string> menuEntries;
  // Each menu entry's heading level (1 for the top); a large image only.
  std::vector<uint8_t> menuLevels;
  std::vector<int> sectionStarts;
  bool packed = false;
  std::vector<std::string> dictionary;
  std::vector<std::string> infoLines;
  std::vector<std::string> lines;
  // A large book's lines may come laid end to end instead, each closed by 13,
  // with where each starts and, last, the text's length: a large image is
  // built around them in place.
  std::vector<uint8_t> text;
  std::vector<uint32_t> lineStarts;
};

struct ImageOutcome {
  std::vector<uint8_t> image;
  // Empty when the layout fits the image; otherwise what does not fit.
  std::string error;
  // The book line (from 1) that did not fit in the text stores, or 0.
  int failedLine = 0;
};

ImageOutcome WriteImage(const BookLayout& book);
// The large image, for a book the classic one cannot hold: a menu entry for
// every section (menuEntries and menuLevels, one per section), any number of
// lines. A book given as text and lineStarts gives up its text to the image.
ImageOutcome WriteLargeImage(BookLayout book);

}  // namespace tome
