#include "tomec/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "book/bound_book.h"
#include "tomec/compiled_book.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

class TomecCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tomec-cli-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    reader_ = Path("reader");
    Write(reader_,
          "\x7f"
          "ELF pretend reader");
    source_ = Path("book.txt");
    Write(source_, ".title Command line\n.section One\nfirst\n.section Two\nsecond\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Runs tomec; what it wrote to its standard output and error is kept.
  int Run(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    int code = RunTomec(args, out, err);
    out_ = Slurp(out);
    err_ = Slurp(err);
    return code;
  }
  static std::string Slurp(std::FILE* f) {
    std::string s;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
    std::fclose(f);
    return s;
  }

  fs::path dir_;
  std::string reader_, source_, out_, err_;
};

TEST_F(TomecCommand, CompilesIntoAReaderThatCarriesTheBook) {
  std::string book = Path("book");
  ASSERT_EQ(Run({source_, "-o", book, "--reader", reader_}), 0) << err_;
  ASSERT_EQ(LoadBoundBook(book), BoundBook::Loaded);
  EXPECT_EQ(BookTitle(), "Command line");
  EXPECT_EQ(MenuEntryCount(), 2);
  EXPECT_NE(out_.find("packed"), std::string::npos) << out_;
  EXPECT_NE(out_.find("reader:     " + std::to_string(fs::file_size(book)) + " bytes\n"),
            std::string::npos)
      << out_;
  EXPECT_TRUE((fs::status(book).permissions() & fs::perms::owner_exec) != fs::perms::none);
}

TEST_F(TomecCommand, WritesTheBareImageOnRequest) {
  std::string image = Path("book.img");
  ASSERT_EQ(Run({source_, "--image-only", "-o", image}), 0) << err_;
  std::string bytes = ReadFile(image);
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(MustCompile(ReadFile(source_)).data()),
                               ImageSize));
}

TEST_F(TomecCommand, ExtractsTheSameSourceFromAReaderAndFromItsImage) {
  ASSERT_EQ(Run({source_, "-o", Path("book"), "--reader", reader_}), 0) << err_;
  ASSERT_EQ(Run({source_, "--image-only", "-o", Path("book.img")}), 0) << err_;
  ASSERT_EQ(Run({"--extract", Path("book"), "-o", Path("back.txt")}), 0) << err_;
  ASSERT_EQ(Run({"--extract", Path("book.img"), "-o", "-"}), 0) << err_;
  EXPECT_EQ(out_, ReadFile(Path("back.txt")));
  EXPECT_EQ(MustCompile(out_), MustCompile(ReadFile(source_)));

  EXPECT_EQ(Run({"--extract", reader_, "-o", Path("none.txt")}), 1);
  EXPECT_NE(err_.find("neither"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(Path("none.txt")));
}

TEST_F(TomecCommand, AFailedCompileWritesNothing) {
  Write(source_, "fine\n.title " + std::string(40, 'x') + "\n[X no colon]\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{source_, "-o", Path("book"), "--reader", reader_},
        std::vector<std::string>{source_, "--image-only", "-o", Path("book")}}) {
    EXPECT_EQ(Run(args), 1);
    EXPECT_NE(err_.find(source_ + ":2:"), std::string::npos) << err_;
    EXPECT_NE(err_.find(source_ + ":3:"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(Path("book")));
  }
  for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
  EXPECT_EQ(Run({source_, "-o", Path("book"), "--reader", Path("no-such-reader")}), 1);
  EXPECT_FALSE(fs::exists(Path("book")));
}

TEST_F(TomecCommand, WritesIntoAPipeAndThroughALinkWithoutReplacingThem) {
  std::string image = Path("book.img");
  ASSERT_EQ(Run({source_, "--image-only", "-o", image}), 0) << err_;

  std::string pipe = Path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  int reading = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reading, 0);
  ASSERT_EQ(Run({"--extract", image, "-o", pipe}), 0) << err_;
  std::string received(4096, '\0');
  ssize_t n = ::read(reading, received.data(), received.size());
  ::close(reading);
  ASSERT_GT(n, 0);
  received.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(MustCompile(received), MustCompile(ReadFile(source_)));
  EXPECT_TRUE(fs::is_fifo(pipe));

  std::string target = Path("target.txt"), link = Path("link.txt");
  Write(target, "old");
  fs::create_symlink(target, link);
  ASSERT_EQ(Run({"--extract", image, "-o", link}), 0) << err_;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(MustCompile(ReadFile(target)), MustCompile(ReadFile(source_)));
}

TEST_F(TomecCommand, AWrongCommandLineIsTold) {
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {source_},
      {source_, source_, "-o", Path("x")},
      {"--bind", Path("x.img"), "--extract", Path("y"), "-o", Path("x")},
      {"--bind", Path("x.img"), "--image-only", "-o", Path("x")},
      {"--extract", Path("y"), "--reader", reader_, "-o", Path("x")},
      {"--frobnicate", source_, "-o", Path("x")},
      {"-o"},
  };
  for (const std::vector<std::string>& args : wrong) {
    EXPECT_EQ(Run(args), 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(err_.find("usage:"), std::string::npos);
  }
  ASSERT_EQ(Run({"--help"}), 0);
  for (const char* mode : {"--image-only", "--extract", "--bind", "--reader"}) {
    EXPECT_NE(out_.find(mode), std::string::npos) << mode;
  }
}

}  // namespace
}  // namespace tome
