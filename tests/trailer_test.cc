/*
 * Checks how ParseTrailer sorts the end of a file into valid, damaged or absent. One good trailer
 * from MakeTrailer is copied and changed a byte at a time, and each copy is judged together with a
 * claimed file size. Only the trailer bytes are passed, so no real image is needed.
 */
#include "format/trailer.h"

#include <gtest/gtest.h>

#include <vector>

#include "format/layout.h"

namespace tome {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

TEST(TrailerTest, JudgesEveryKindOfTail) {
  const std::vector<uint8_t> good = Bytes(MakeTrailer(ImageSize));
  std::vector<uint8_t> otherFormat = good;
  otherFormat[12] = 2;
  std::vector<uint8_t> otherLength = good;
  // Flipping a bit changes the byte whatever length it held.
  otherLength[8] ^= 1;
  std::vector<uint8_t> noMagic = good;
  noMagic[0] = 'X';
  // Stands for a file with 100 bytes of program before the image, so the image offset must come
  // out as 100; in the second case below it is 0.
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
      {"another format", otherFormat, whole, TrailerKind::Damaged},
      {"another length", otherLength, whole, TrailerKind::Damaged},
      {"no magic", noMagic, whole, TrailerKind::Absent},
      {"a file shorter than a trailer", Bytes("TOMEBOOK"), 8, TrailerKind::Absent},
  };
  for (const Case& c : cases) {
    Trailer t = ParseTrailer(c.tail, c.fileSize);
    EXPECT_EQ(t.kind, c.kind) << c.what;
    if (t.kind == TrailerKind::Valid) {
      EXPECT_EQ(t.imageOffset, c.fileSize - TrailerSize - ImageSize);
    }
  }
}

}  // namespace
}  // namespace tome
