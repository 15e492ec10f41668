/*
 * Exercises binding a book image to a reader program and loading it back, using real files in a
 * temporary folder. Most checks follow one path: build a small image, bind it to a fake reader,
 * then look at the file's bytes, its mode or the result of LoadBoundBook. The loaded book lives in
 * shared globals such as BookHeader, so a title check speaks for the latest load.
 */
#include "tomec/binder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "book/book_image.h"
#include "book/bound_book.h"
#include "format/trailer.h"
#include "support/fake_reader.h"
#include "support/temp_folder.h"
#include "tomec/image_writer.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

class BinderTest : public ::testing::Test {
 protected:
  // The fixture is built anew for each test, so a test may overwrite reader_ without disturbing
  // the others.
  BinderTest() { Write(reader_, FakeReader()); }

  static void Write(const std::string& path, const std::string& bytes) {
    TempFolder::Write(path, bytes);
  }
  static std::string Read(const std::string& path) { return TempFolder::Read(path); }
  // The smallest useful book: one line, and a title by which a test can tell which image was
  // loaded.
  static std::vector<uint8_t> Image(const std::string& title) {
    BookLayout b;
    b.title = title;
    b.lines = {"a line"};
    return WriteImage(b).image;
  }

  // Declared first because dir_ and reader_ are initialised from it.
  TempFolder folder_;
  const fs::path& dir_ = folder_.root;
  std::string reader_ = folder_.Path("reader");
};

TEST_F(BinderTest, BoundReaderCarriesTheBookAndRebindingReplacesIt) {
  std::string out = (dir_ / "out").string();
  std::string error;
  ASSERT_TRUE(BindReader(reader_, Image("First"), out, error)) << error;
  ASSERT_EQ(LoadBoundBook(out), BoundBook::Loaded);
  EXPECT_EQ(BookTitle(), "First");
  // Adding owner_exec changes nothing only when the bit is already set.
  EXPECT_TRUE(fs::status(out).permissions() ==
              (fs::status(out).permissions() | fs::perms::owner_exec));

  const std::size_t program = FakeReader().size();
  // Here out is both the program read and the file replaced.
  ASSERT_TRUE(BindReader(out, Image("Second"), out, error)) << error;
  // Room for exactly one image and one trailer; a second book appended to the first would make the
  // file longer.
  EXPECT_EQ(Read(out).size(), program + ImageSize + TrailerSize) << "the old book is gone";
  EXPECT_EQ(Read(out).substr(0, program), Read(reader_));
  ASSERT_EQ(LoadBoundBook(out), BoundBook::Loaded);
  EXPECT_EQ(BookTitle(), "Second");

  // A damaged book, or what is left of one, goes too: the new one follows the program.
  for (std::size_t cut : {std::size_t{1}, TrailerSize, ImageSize / 2}) {
    // Each pass damages the file the pass before it bound. The cuts take one byte of the trailer,
    // the whole trailer, then the trailer with part of the image.
    std::string damaged = Read(out);
    damaged.resize(damaged.size() - cut);
    Write(out, damaged);
    ASSERT_TRUE(BindReader(out, Image("Third"), out, error)) << error;
    EXPECT_EQ(Read(out).size(), program + ImageSize + TrailerSize) << cut;
    ASSERT_EQ(LoadBoundBook(out), BoundBook::Loaded);
    EXPECT_EQ(BookTitle(), "Third");
  }
}

// The reader's blocks are its own file's pages, but what it changes in them
// stays in the process.
TEST_F(BinderTest, ChangesToTheLoadedBookNeverReachTheFile) {
  std::string out = (dir_ / "out").string();
  std::string error;
  ASSERT_TRUE(BindReader(reader_, Image("Kept"), out, error)) << error;
  const std::string bound = Read(out);
  ASSERT_EQ(LoadBoundBook(out), BoundBook::Loaded);
  // Overwrites loaded blocks in memory; the file is then compared byte for byte with the copy
  // taken before loading.
  std::fill(BookHeader.begin(), BookHeader.end(), uint8_t{0xA5});
  std::fill(SecondTextStore.begin(), SecondTextStore.end(), uint8_t{0x5A});
  EXPECT_EQ(Read(out), bound);
  // A second load must bring back the title from the file, not the bytes just filled in.
  ASSERT_EQ(LoadBoundBook(out), BoundBook::Loaded);
  EXPECT_EQ(BookTitle(), "Kept");
}

TEST_F(BinderTest, OnlyATomeReaderTakesABook) {
  std::string out = (dir_ / "out").string();
  for (const std::string& notReader :
       {FakeReader(false), std::string("#!/bin/sh\necho hello\n"), std::string()}) {
    Write(reader_, notReader);
    std::string error;
    EXPECT_FALSE(BindReader(reader_, Image("Book"), out, error));
    EXPECT_NE(error.find(reader_ + " is not a tome reader"), std::string::npos) << error;
    // A refusal must not leave an output file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(BinderTest, NewFilesHonourTheUmaskAndReplacedOnesKeepTheirMode) {
  // The umask belongs to the whole process, so it is put back at the end. The checks before that
  // are EXPECT, which go on after a failure and so still reach the restore.
  mode_t old = ::umask(027);
  std::string reader = (dir_ / "reader-out").string(), data = (dir_ / "data-out").string();
  std::string error;
  EXPECT_TRUE(BindReader(reader_, Image("Book"), reader, error)) << error;
  EXPECT_TRUE(WriteOutput(data, "text", OutputKind::Data, nullptr, error)) << error;
  // 0777 without the bits of 027 is 0750; a data file starts from 0666 and becomes 0640.
  EXPECT_EQ(fs::status(reader).permissions(), static_cast<fs::perms>(0750));
  EXPECT_EQ(fs::status(data).permissions(), static_cast<fs::perms>(0640));
  // A mode that a new file would not get under this umask, so finding it again shows it was
  // carried over.
  fs::permissions(data, static_cast<fs::perms>(0604));
  EXPECT_TRUE(WriteOutput(data, "new text", OutputKind::Data, nullptr, error)) << error;
  EXPECT_EQ(fs::status(data).permissions(), static_cast<fs::perms>(0604));
  EXPECT_EQ(Read(data), "new text");
  ::umask(old);

  // A name as long as a file name may be still gets its temporary file.
  std::string longName = (dir_ / std::string(250, 'n')).string();
  // With the usual limit of 255 bytes for a file name, 250 leaves room for only five more, too few
  // for a long temporary suffix.
  EXPECT_TRUE(WriteOutput(longName, "long", OutputKind::Data, nullptr, error)) << error;
  EXPECT_EQ(Read(longName), "long");
}

TEST_F(BinderTest, AnImageOfAnyOtherSizeIsRefusedAndNothingWritten) {
  std::string out = (dir_ / "out").string();
  // Empty, one byte short and one byte over: the size must match exactly.
  for (std::size_t size : {std::size_t{0}, ImageSize - 1, ImageSize + 1}) {
    std::string error;
    EXPECT_FALSE(BindReader(reader_, std::vector<uint8_t>(size, 0), out, error));
    EXPECT_NE(error.find("166880"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(BinderTest, MissingOrDamagedBooksAreTold) {
  // A whole program without a book and a path that cannot be read give different results.
  EXPECT_EQ(LoadBoundBook(reader_), BoundBook::NoBook);
  EXPECT_EQ(LoadBoundBook((dir_ / "absent").string()), BoundBook::Unreadable);

  std::string out = (dir_ / "out").string();
  std::string error;
  ASSERT_TRUE(BindReader(reader_, Image("Book"), out, error)) << error;
  std::string bytes = Read(out);

  std::string wrongLength = bytes;
  // Flipping one bit surely changes the byte while the file keeps its size, so only the trailer's
  // content can give the damage away.
  wrongLength[wrongLength.size() - 8] ^= 1;
  Write(out, wrongLength);
  EXPECT_EQ(LoadBoundBook(out), BoundBook::Damaged);

  // A trailer whose image is not all there.
  Write(out, bytes.substr(bytes.size() - ImageSize));
  // The last ImageSize bytes include the trailer, so the image before it is short by TrailerSize
  // bytes.
  EXPECT_EQ(LoadBoundBook(out), BoundBook::Damaged);

  // What strip leaves of a reader: the program without its symbols or its book.
  Write(out, FakeReader(true, false));
  EXPECT_EQ(LoadBoundBook(out), BoundBook::Stripped);
  for (BoundBook b : {BoundBook::NoBook, BoundBook::Stripped, BoundBook::Damaged}) {
    // Whatever the problem, the message must tell the user how to bind a book again.
    EXPECT_NE(BoundBookProblem(b).find("tomec SOURCE -o READER"), std::string::npos);
  }
  EXPECT_NE(BoundBookProblem(BoundBook::Stripped).find("stripping a reader removes its book"),
            std::string::npos);
}

}  // namespace
}  // namespace tome
