// The reading place kept between runs: the state file's text, where and how
// it is written, and a run that finds it and one that leaves it.
#include "book/kept_place.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "book/book_image.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "platform/state_files.h"
#include "support/numbered_book.h"
#include "support/reader_run.h"
#include "support/temp_folder.h"

namespace tome {
namespace {

TEST(KeptPlace, OnlyAPlaceFileOfOursNamingALineOfTheBookCounts) {
  struct Case {
    std::string text;
    std::optional<int> line;
  };
  // The book has 100 lines, so 100 passes and 101 does not. The text must match exactly: a leading
  // zero, a sign, a stray character, a missing last newline, another number in the first line or a
  // line number too large for an int gives no place.
  const Case cases[] = {
      {PlaceText(42), 42},
      {"tome place 1\nline 100\n", 100},
      {"tome place 1\nline 101\n", std::nullopt},  // past the book's end
      {"tome place 1\nline 0\n", std::nullopt},
      {"tome place 1\nline 042\n", std::nullopt},
      {"tome place 1\nline 42", std::nullopt},
      {"tome place 1\nline -4\n", std::nullopt},
      {"tome place 1\nline 4x\n", std::nullopt},
      {"tome place 2\nline 4\n", std::nullopt},
      {"tome place 1\nline 99999999999999\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParsePlace(c.text, 100), c.line);
  }
  // The name is the identity as 16 lowercase hex digits, leading zero kept.
  EXPECT_EQ(PlaceFileName(0x0123456789ABCDEFu), "0123456789abcdef.place");
}

TEST(KeptPlace, ALargeBookIsKnownByTheHashItsImageCarries) {
  BookLayout one = NumberedBook(40);
  one.sectionStarts = {1};
  one.menuEntries = {"One"};
  BookLayout other = one;
  other.lines[20] = "another edition";
  ASSERT_TRUE(LoadLargeBook(one));
  uint64_t first = ImageIdentity();
  EXPECT_EQ(first, LargeBook.identity);
  ASSERT_TRUE(LoadLargeBook(one));
  EXPECT_EQ(ImageIdentity(), first);
  ASSERT_TRUE(LoadLargeBook(other));
  EXPECT_NE(ImageIdentity(), first);
  // Loading a classic image also ends the large book's hold on the global state, so later tests do
  // not start on it.
  LoadImageBytes(WriteImage(one).image.data());
  EXPECT_FALSE(IsLargeBook());
}

class StateFolderTest : public testing::Test {
 protected:
  std::string Folder() const { return temp_.Path("state/tome"); }
  mode_t Mode(const std::string& path) const {
    // lstat looks at a link itself, not at its target; a path it fails on gives 0.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  // Members are built in this order: temp_ must exist before xdg_ takes a path from it.
  TempFolder temp_;
  ScopedEnv xdg_{"XDG_STATE_HOME", temp_.Path("state")};
  ScopedEnv off_{"TOME_STATE", std::nullopt};
};

TEST_F(StateFolderTest, AFileGoesInPrivatelyAndComesBack) {
  ASSERT_TRUE(WriteStateFile("a.place", "one"));
  // The second write must replace the first whole, and the single folder entry counted below shows
  // that no working file stays behind.
  ASSERT_TRUE(WriteStateFile("a.place", "two"));
  EXPECT_EQ(ReadStateFile("a.place"), "two");
  EXPECT_EQ(Mode(Folder()), 0700u);
  EXPECT_EQ(Mode(Folder() + "/a.place"), 0600u);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 1);
  EXPECT_FALSE(ReadStateFile("missing.place"));
  EXPECT_FALSE(WriteStateFile("../escape", "x"));
}

TEST_F(StateFolderTest, ALinkIsNeverWrittenThroughNorRead) {
  ASSERT_TRUE(WriteStateFile("a.place", "mine"));
  TempFolder::Write(temp_.Path("elsewhere"), "theirs");
  std::filesystem::remove(Folder() + "/a.place");
  std::filesystem::create_symlink(temp_.Path("elsewhere"), Folder() + "/a.place");
  EXPECT_FALSE(ReadStateFile("a.place"));
  // Writing replaces the link under that name instead of following it, so the target keeps its
  // text and a plain file stands in the link's place.
  ASSERT_TRUE(WriteStateFile("a.place", "new"));
  EXPECT_EQ(TempFolder::Read(temp_.Path("elsewhere")), "theirs");
  EXPECT_FALSE(std::filesystem::is_symlink(Folder() + "/a.place"));
  EXPECT_EQ(ReadStateFile("a.place"), "new");
}

TEST_F(StateFolderTest, AFolderThatIsALinkOrNotWritableKeepsNothing) {
  std::filesystem::create_directories(temp_.Path("real"));
  std::filesystem::create_directories(temp_.Path("state"));
  std::filesystem::create_directory_symlink(temp_.Path("real"), Folder());
  EXPECT_FALSE(WriteStateFile("a.place", "x"));
  EXPECT_TRUE(std::filesystem::is_empty(temp_.Path("real")));
  // remove takes away the link and not its target, so a real folder can stand there for the second
  // case, this time without write permission.
  std::filesystem::remove(Folder());
  std::filesystem::create_directories(Folder());
  ::chmod(Folder().c_str(), 0500);
  // root may write anywhere; the test says only what a user sees.
  if (::geteuid() != 0) {
    EXPECT_FALSE(WriteStateFile("a.place", "x"));
  }
  ::chmod(Folder().c_str(), 0700);
}

TEST_F(StateFolderTest, TomeStateOffAndATooLargeFileKeepNothing) {
  ASSERT_TRUE(WriteStateFile("a.place", "x"));
  // Written directly, one byte over the limit, so that the refusal tested is the one made on
  // reading.
  TempFolder::Write(Folder() + "/big.place", std::string(MaxStateFileSize + 1, 'x'));
  EXPECT_FALSE(ReadStateFile("big.place"));
  // a.place still exists, so the failed read below comes from the setting and not from a missing
  // file.
  ScopedEnv off("TOME_STATE", "off");
  EXPECT_FALSE(StateFolder());
  EXPECT_FALSE(ReadStateFile("a.place"));
  EXPECT_FALSE(WriteStateFile("b.place", "x"));
}

// A run that keeps its place, as the reader's program entry asks after the
// machine is switched on.
class KeptPlaceRun : public StateFolderTest {
 protected:
  // The flag is global; left on, it would make later tests keep places too.
  void TearDown() override { KeepPlaceBetweenRuns = false; }
};

TEST_F(KeptPlaceRun, QuittingKeepsTheTopLineAndTheNextRunOffersIt) {
  {
    ReaderRun run(NumberedBook(100));
    KeepPlaceBetweenRuns = true;
    run.Keys({Ext(scan::PgDn), Ext(scan::PgDn), Key('Q')});
    EXPECT_EQ(run.Run(), 0);
  }
  ReaderRun run(NumberedBook(100));
  KeepPlaceBetweenRuns = true;
  run.Start();
  EXPECT_EQ(SavedTopLine, 45);
  EXPECT_EQ(TopLine, 1);
  EXPECT_EQ(run.RowText(25).substr(0, 60),
            " Ctrl+S goes back to line 45, where the last reading ended  ");
  // Another key takes the offer off the bottom row, yet Ctrl+S still goes to the kept line.
  run.Keys({Ext(scan::Down)});
  run.Then([&] { EXPECT_EQ(run.RowText(25).substr(0, 4), " L: "); });
  run.Keys({Key(CtrlS)});
  run.Then([&] { EXPECT_EQ(TopLine, 45); });
  EXPECT_EQ(run.Run(), -1);
}

TEST_F(KeptPlaceRun, AnotherBookAndTheFirstLineLeaveThePlaceAlone) {
  {
    ReaderRun run(NumberedBook(100));
    KeepPlaceBetweenRuns = true;
    run.Keys({Ext(scan::PgDn), Key('Q')});
    EXPECT_EQ(run.Run(), 0);
  }
  {
    // Quitting on line 1 keeps what was kept.
    ReaderRun run(NumberedBook(100));
    KeepPlaceBetweenRuns = true;
    run.Keys({Key('Q')});
    EXPECT_EQ(run.Run(), 0);
  }
  ReaderRun other(NumberedBook(101));
  KeepPlaceBetweenRuns = true;
  other.Start();
  EXPECT_EQ(SavedTopLine, 0);
  ReaderRun same(NumberedBook(100));
  KeepPlaceBetweenRuns = true;
  same.Start();
  EXPECT_EQ(SavedTopLine, 23);
}

}  // namespace
}  // namespace tome
