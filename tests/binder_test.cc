#include "tomec/binder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "book/book_image.h"
#include "book/bound_book.h"
#include "format/trailer.h"
#include "tomec/image_writer.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

class BinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tome-bind-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    reader_ = (dir_ / "reader").string();
    Write(reader_, std::string("\x7f"
                               "ELF pretend program",
                               20));
  }
  void TearDown() override { fs::remove_all(dir_); }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::vector<uint8_t> Image(const std::string& title) {
    BookLayout b;
    b.title = title;
    b.lines = {"a line"};
    return WriteImage(b).image;
  }

  fs::path dir_;
  std::string reader_;
};

TEST_F(BinderTest, BoundReaderCarriesTheBookAndRebindingReplacesIt) {
  std::string out = (dir_ / "out").string();
  std::string error;
  ASSERT_TRUE(BindReader(reader_, Image("First"), out, error)) << error;
  ASSERT_EQ(LoadBoundBook(out), BoundBook::Loaded);
  EXPECT_EQ(BookTitle(), "First");
  EXPECT_TRUE(fs::status(out).permissions() ==
              (fs::status(out).permissions() | fs::perms::owner_exec));

  ASSERT_TRUE(BindReader(out, Image("Second"), out, error)) << error;
  EXPECT_EQ(Read(out).size(), 20 + ImageSize + TrailerSize) << "the old book is gone";
  EXPECT_EQ(Read(out).substr(0, 20), Read(reader_));
  ASSERT_EQ(LoadBoundBook(out), BoundBook::Loaded);
  EXPECT_EQ(BookTitle(), "Second");
}

TEST_F(BinderTest, AnImageOfAnyOtherSizeIsRefusedAndNothingWritten) {
  std::string out = (dir_ / "out").string();
  for (std::size_t size : {std::size_t{0}, ImageSize - 1, ImageSize + 1}) {
    std::string error;
    EXPECT_FALSE(BindReader(reader_, std::vector<uint8_t>(size, 0), out, error));
    EXPECT_NE(error.find("166880"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(BinderTest, MissingOrDamagedBooksAreTold) {
  EXPECT_EQ(LoadBoundBook(reader_), BoundBook::NoBook);
  EXPECT_EQ(LoadBoundBook((dir_ / "absent").string()), BoundBook::Unreadable);

  std::string out = (dir_ / "out").string();
  std::string error;
  ASSERT_TRUE(BindReader(reader_, Image("Book"), out, error)) << error;
  std::string bytes = Read(out);

  std::string wrongLength = bytes;
  wrongLength[wrongLength.size() - 8] ^= 1;
  Write(out, wrongLength);
  EXPECT_EQ(LoadBoundBook(out), BoundBook::Damaged);

  // A trailer whose image is not all there.
  Write(out, bytes.substr(bytes.size() - ImageSize));
  EXPECT_EQ(LoadBoundBook(out), BoundBook::Damaged);
  EXPECT_FALSE(BoundBookProblem(BoundBook::Damaged).empty());
}

}  // namespace
}  // namespace tome
