#include "platform/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace tome {
namespace {

std::vector<std::string> AllLines(LineReader& r) {
  std::vector<std::string> lines;
  String255 line;
  while (r.ReadLine(line) == LineReader::Read::Line) lines.emplace_back(line.View());
  return lines;
}

TEST(LineReader, OpensOnlyRegularFiles) {
  TempFolder t;
  TempFolder::Write(t.Path("file"), "a\n");
  ASSERT_EQ(::mkfifo(t.Path("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(t.Path("folder"));
  std::filesystem::create_symlink(t.Path("file"), t.Path("link"));
  struct Case {
    std::string path;
    bool opens;
  };
  // A FIFO nobody writes would make a blocking open wait for ever.
  for (const Case& c :
       {Case{t.Path("file"), true}, Case{t.Path("link"), true}, Case{t.Path("fifo"), false},
        Case{t.Path("folder"), false}, Case{"/dev/zero", false}, Case{t.Path("missing"), false}}) {
    LineReader r;
    EXPECT_EQ(r.Open(c.path), c.opens) << c.path;
  }
}

TEST(LineReader, LineEndsAcrossBlocks) {
  // CR at the very end of a block, LF at the start of the next.
  for (std::size_t at : {std::size_t{4095}, std::size_t{4096}, std::size_t{8191}}) {
    TempFolder t;
    std::string first(at - 1, 'x');
    TempFolder::Write(t.Path("f"), first + "\r\nsecond\r\n");
    LineReader r;
    ASSERT_TRUE(r.Open(t.Path("f")));
    std::vector<std::string> lines = AllLines(r);
    ASSERT_EQ(lines.size(), 2u) << at;
    EXPECT_EQ(lines[0], first.substr(0, 255)) << at;
    EXPECT_EQ(lines[1], "second") << at;
  }
}

TEST(LineReader, ReadsNoFurtherThanItsLimit) {
  TempFolder t;
  // Two bytes a line, and lines past the limit.
  std::string text;
  for (std::size_t i = 0; i < LineReader::MostBytes / 2 + 1000; ++i) text += "y\n";
  TempFolder::Write(t.Path("f"), text);
  LineReader r;
  ASSERT_TRUE(r.Open(t.Path("f")));
  EXPECT_EQ(AllLines(r).size(), LineReader::MostBytes / 2);
}

TEST(LineReader, AHugeSparseFileEndsAtTheLimit) {
  TempFolder t;
  TempFolder::Write(t.Path("f"), "first\n");
  int fd = ::open(t.Path("f").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{20} << 30), 0);
  ::close(fd);
  LineReader r;
  ASSERT_TRUE(r.Open(t.Path("f")));
  std::vector<std::string> lines = AllLines(r);
  // The zero bytes after the first line make one line, cut at 255, up to the limit.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "first");
  EXPECT_EQ(lines[1], std::string(255, '\0'));
}

}  // namespace
}  // namespace tome
