// The large image's header judged from itself alone: every block inside the
// image, every table the size its counts give, a newer version told apart.
#include "format/large_image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "format/layout.h"
#include "tomec/image_writer.h"

namespace tome {
namespace {

BookLayout ThreeSections() {
  BookLayout book;
  book.title = "Large";
  for (int i = 1; i <= 30; ++i) book.lines.push_back("line " + std::to_string(i));
  book.sectionStarts = {1, 11, 21};
  book.menuEntries = {"One", "One point one", "Two"};
  book.menuLevels = {1, 2, 1};
  return book;
}

// Stores v low byte first and checks no bounds, so the image must hold eight bytes from at on:
// field 72 takes bytes 72 to 79.
void PutLe64(std::vector<uint8_t>& image, std::size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) image[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(LargeImage, WrittenTablesReadBackThroughTheHeader) {
  ImageOutcome out = WriteLargeImage(ThreeSections());
  ASSERT_EQ(out.error, "");
  LargeImageCheck check = CheckLargeImage(out.image);
  ASSERT_EQ(check.kind, LargeImageKind::Valid);
  const LargeHeader& h = check.header;
  EXPECT_EQ(h.lines, 30u);
  EXPECT_EQ(h.sections, 3u);
  EXPECT_EQ(h.imageLength, out.image.size());
  const uint8_t* b = out.image.data();
  uint32_t line11 = ReadLe32(b + h.lineIndex + 4 * 10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + h.text + line11), 8), "line 11\r");
  EXPECT_EQ(ReadLe32(b + h.lineIndex + 4 * 30), h.textSize);
  EXPECT_EQ(ReadLe32(b + h.sectionTable + 4), 11u);
  // The second record: an offset into the menu text in its first four bytes, the entry's length in
  // byte 4, its level in byte 6.
  const uint8_t* record = b + h.menuTable + LargeMenuRecordSize;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + h.menuText + ReadLe32(record)),
                        record[4]),
            "One point one");
  EXPECT_EQ(record[6], 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + h.classicHeader + header::BookTitle + 1),
                        5),
            "Large");
  EXPECT_EQ(h.identity,
            LargeImageIdentity(std::span<const uint8_t>(out.image).subspan(LargeHeaderSize)));
}

TEST(LargeImage, EveryHeaderFieldThatLeadsOutsideIsRefused) {
  const std::vector<uint8_t> good = WriteLargeImage(ThreeSections()).image;
  const uint64_t length = good.size();
  // The wrapping menu table starts at 2^64 - 5, so adding the size of its records passes zero and
  // gives a small end; a check that only compared that sum with the length would accept it.
  struct Case {
    const char* what;
    std::size_t field;
    uint64_t value;
    int width;
  } cases[] = {
      {"header size", 12, 64, 4},
      {"image length", 16, length + 1, 8},
      {"no lines", 24, 0, 4},
      {"more lines than the index holds", 24, 1000, 4},
      {"more sections than lines", 28, 31, 4},
      {"classic header past the end", 40, length - 10, 8},
      {"dictionary over the header", 48, 0, 8},
      {"line index past the end", 56, length - 8, 8},
      {"section table past the end", 64, length, 8},
      {"menu table wrapping around", 72, ~uint64_t{0} - 4, 8},
      {"menu text larger than the image", 88, length, 8},
      {"text past the end", 96, length - 1, 8},
      {"text size past the end", 104, length, 8},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    if (c.width == 4) {
      // A four-byte field must not be written as eight: the line count at 24 would run over the
      // section count at 28.
      for (int i = 0; i < 4; ++i) bad[c.field + i] = static_cast<uint8_t>(c.value >> (8 * i));
    } else {
      PutLe64(bad, c.field, c.value);
    }
    EXPECT_EQ(CheckLargeImage(bad).kind, LargeImageKind::Damaged) << c.what;
  }
  std::vector<uint8_t> cut(good.begin(), good.end() - 1);
  EXPECT_EQ(CheckLargeImage(cut).kind, LargeImageKind::Damaged) << "cut short";
  // Eight bytes are enough to recognise a large image, so a piece shorter than the header is
  // damaged; with 7 it is not taken for one.
  for (std::size_t n : {std::size_t{8}, std::size_t{20}, LargeHeaderSize - 1}) {
    EXPECT_EQ(CheckLargeImage(std::span<const uint8_t>(good).first(n)).kind,
              LargeImageKind::Damaged)
        << n << " bytes";
  }
  EXPECT_EQ(CheckLargeImage(std::span<const uint8_t>(good).first(7)).kind,
            LargeImageKind::NotLarge);
}

TEST(LargeImage, ANewerVersionIsToldApartFromDamage) {
  std::vector<uint8_t> newer = WriteLargeImage(ThreeSections()).image;
  // Nothing but the version changes, and the header is still filled in for Newer, so a caller can
  // tell which version it met.
  newer[8] = LargeFormatVersion + 1;
  LargeImageCheck check = CheckLargeImage(newer);
  EXPECT_EQ(check.kind, LargeImageKind::Newer);
  EXPECT_EQ(check.header.version, LargeFormatVersion + 1);
  std::vector<uint8_t> classic(ImageSize, 'I');
  EXPECT_EQ(CheckLargeImage(classic).kind, LargeImageKind::NotLarge);
}

}  // namespace
}  // namespace tome
