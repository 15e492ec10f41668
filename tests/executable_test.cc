#include "format/executable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "book/bound_book.h"
#include "format/layout.h"
#include "format/trailer.h"
#include "support/fake_reader.h"
#include "support/temp_folder.h"

namespace tome {
namespace {

void Put(std::string& s, std::size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Read from an exact copy, so that a read past the end lands outside the
// allocation, where a sanitizer build sees it.
ProgramFacts Facts(const std::string& file) {
  std::vector<uint8_t> bytes(file.begin(), file.end());
  return ReadProgramFacts(bytes);
}

// FakeReader's section table: four entries of 64 bytes at the offset in 0x28.
std::size_t SectionField(const std::string& file, int section, std::size_t field) {
  uint64_t table = 0;
  for (int i = 7; i >= 0; --i) table = table << 8 | static_cast<uint8_t>(file[0x28 + i]);
  return static_cast<std::size_t>(table) + 64 * static_cast<std::size_t>(section) + field;
}

TEST(ExecutableTest, HeadersThatPointOutsideTheFileMakeNoProgram) {
  const std::string good = FakeReader();
  ASSERT_TRUE(Facts(good).elf);
  ASSERT_TRUE(Facts(good).readerMark);
  struct Case {
    const char* what;
    std::size_t at;
    uint64_t value;
    int bytes;
    // A second field, where the first alone would be consistent.
    std::size_t alsoAt = 0;
    uint64_t alsoValue = 0;
  } cases[] = {
      // More sections than the header can count, as a hostile file writes it.
      {"no section count, name table 0xFFFF", 0x3C, 0, 2, 0x3E, 0xFFFF},
      {"name table index past the sections", 0x3E, 4, 2},
      {"section table past the end", 0x28, good.size(), 8},
      {"section table offset that wraps", 0x28, UINT64_MAX - 16, 8},
      {"section entries too small", 0x3A, 8, 2},
      {"program headers that are not there", 0x38, 0xFFFF, 2, 0x36, 56},
      {"program header offset that wraps", 0x20, UINT64_MAX - 8, 8, 0x38, 1},
      {"program header entries too small", 0x36, 1, 2, 0x38, 1},
  };
  for (const Case& c : cases) {
    std::string bad = good;
    Put(bad, c.at, c.value, c.bytes);
    if (c.alsoAt) Put(bad, c.alsoAt, c.alsoValue, 2);
    EXPECT_FALSE(Facts(bad).elf) << c.what;
    EXPECT_TRUE(Facts(bad).damaged) << c.what;
  }
  struct SectionCase {
    const char* what;
    int section;
    std::size_t field;
    uint64_t value;
  } sectionCases[] = {
      {"name table past the end", 1, 24, 1u << 30},
      {"name table longer than the file", 1, 32, UINT64_MAX},
      {"mark contents past the end", 2, 24, good.size()},
      {"mark contents that wrap", 2, 32, UINT64_MAX - 4},
  };
  for (const SectionCase& c : sectionCases) {
    std::string bad = good;
    Put(bad, SectionField(good, c.section, c.field), c.value, 8);
    EXPECT_FALSE(Facts(bad).elf) << c.what;
  }
  // A name that points past the name table is no name, not a read past it.
  std::string farName = good;
  Put(farName, SectionField(good, 2, 0), 0xFFFFFFFF, 4);
  EXPECT_TRUE(Facts(farName).elf);
  EXPECT_FALSE(Facts(farName).readerMark);
}

TEST(ExecutableTest, EveryShorterCopyOfAProgramIsNoProgram) {
  const std::string good = FakeReader();
  for (std::size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(Facts(good.substr(0, n)).elf) << n << " bytes";
  }
}

// The reader's own start: a trailer cut short leaves a file with no valid
// trailer, whose program is then read to tell a stripped reader from others.
TEST(ExecutableTest, AReaderWithItsTrailerCutShortCarriesNoBook) {
  TempFolder folder;
  const std::string path = folder.Path("reader");
  std::string hostile = FakeReader();
  Put(hostile, 0x3C, 0, 2);
  Put(hostile, 0x3E, 0xFFFF, 2);
  for (const std::string& program : {FakeReader(), FakeReader(true, false), hostile}) {
    const std::string bound =
        program + std::string(ImageSize, '\0') + MakeTrailer(static_cast<uint32_t>(ImageSize));
    for (std::size_t cut = 1; cut <= TrailerSize; ++cut) {
      TempFolder::Write(path, bound.substr(0, bound.size() - cut));
      BoundBook loaded = LoadBoundBook(path);
      EXPECT_TRUE(loaded == BoundBook::NoBook || loaded == BoundBook::Stripped) << cut;
    }
  }
}

}  // namespace
}  // namespace tome
