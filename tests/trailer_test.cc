/*
 * Checks how ParseTrailer judges the last bytes of a file against that file's total size. Tails
 * made by MakeTrailer are altered one byte at a time, then paired in a table with file sizes and
 * the expected verdicts. No image bytes are built, because the parser gets only the tail and a
 * number.
 */
#include "format/trailer.h"

#include <gtest/gtest.h>

#include <vector>

#include "format/large_image.h"
#include "format/layout.h"

namespace tome {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

TEST(TrailerTest, JudgesEveryKindOfTail) {
  const std::vector<uint8_t> good = Bytes(MakeTrailer(ImageSize));
  // Byte 12 holds the format: LargeTrailerFormat is looked for there below, and 3 counts as newer
  // while 0 counts as damaged.
  std::vector<uint8_t> newerFormat = good;
  newerFormat[12] = 3;
  std::vector<uint8_t> noFormat = good;
  noFormat[12] = 0;
  const std::vector<uint8_t> large = Bytes(MakeTrailer(5000, LargeTrailerFormat));
  const std::vector<uint8_t> tinyLarge = Bytes(MakeTrailer(LargeHeaderSize - 1, LargeTrailerFormat));
  std::vector<uint8_t> otherLength = good;
  // Flipping the lowest bit changes the stored length by one and leaves the magic and format as
  // they were.
  otherLength[8] ^= 1;
  std::vector<uint8_t> noMagic = good;
  noMagic[0] = 'X';
  const uint64_t whole = 100 + ImageSize + TrailerSize;
  struct Case {
    const char* what;
    std::vector<uint8_t> tail;
    uint64_t fileSize;
    TrailerKind kind;
  } cases[] = {
      {"a reader with its book", good, whole, TrailerKind::Valid},
      {"an image with nothing before it", good, ImageSize + TrailerSize, TrailerKind::Valid},
      {"the image cut short", good, ImageSize + TrailerSize - 1, TrailerKind::Damaged},
      {"a newer format", newerFormat, whole, TrailerKind::Newer},
      {"format 0", noFormat, whole, TrailerKind::Damaged},
      {"a large image", large, 100 + 5000 + TrailerSize, TrailerKind::Valid},
      {"a large image alone", large, 5000 + TrailerSize, TrailerKind::Valid},
      {"a large image cut short", large, 5000 + TrailerSize - 1, TrailerKind::Damaged},
      {"a large image shorter than its header", tinyLarge, whole, TrailerKind::Damaged},
      {"another length", otherLength, whole, TrailerKind::Damaged},
      {"no magic", noMagic, whole, TrailerKind::Absent},
      {"a file shorter than a trailer", Bytes("TOMEBOOK"), 8, TrailerKind::Absent},
  };
  for (const Case& c : cases) {
    Trailer t = ParseTrailer(c.tail, c.fileSize);
    EXPECT_EQ(t.kind, c.kind) << c.what;
    if (t.kind == TrailerKind::Valid) {
      // The image ends where the trailer begins. With a file of 100 + 5000 + TrailerSize bytes,
      // the offset comes out as 100.
      EXPECT_EQ(t.imageOffset, c.fileSize - TrailerSize - t.imageLength) << c.what;
      EXPECT_EQ(t.large, c.tail[12] == LargeTrailerFormat) << c.what;
      EXPECT_EQ(t.imageLength, t.large ? 5000 : ImageSize) << c.what;
    }
  }
}

}  // namespace
}  // namespace tome
