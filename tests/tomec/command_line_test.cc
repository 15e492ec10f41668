/*
 * Runs the tomec command in the test's own process and checks its exit code, its messages and the
 * files it leaves. The fixture gives each test a private folder with a fake reader and a
 * two-section source; the tests compile, bind and extract there, often feeding one run's output to
 * the next. Exit code 0 means done, 1 a failed job and 2 a wrong command line. Where a run must
 * fail, the tests also check that no output appeared or that the folder is as it was.
 */
#include "tomec/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "book/bound_book.h"
#include "format/large_image.h"
#include "format/trailer.h"
#include "support/fake_reader.h"
#include "support/temp_folder.h"
#include "tomec/binder.h"
#include "tomec/compiled_book.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

// Holds the folder and the last run's output. Run overwrites out_ and err_, so a test must look at
// them before its next call.
class TomecCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    reader_ = Path("reader");
    Write(reader_, FakeReader());
    source_ = Path("book.txt");
    Write(source_, ".title Command line\n.section One\nfirst\n.section Two\nsecond\n");
  }

  std::string Path(const std::string& name) const { return folder_.Path(name); }
  static void Write(const std::string& path, const std::string& bytes) {
    TempFolder::Write(path, bytes);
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
  // Rewinds first, because the file stands at its end after the command has written to it. It also
  // closes the file, so the pointer is dead after the call, and a tmpfile disappears with it.
  static std::string Slurp(std::FILE* f) {
    std::string s;
    std::rewind(f);
    // An int keeps EOF apart from the byte 0xFF, which image data may contain.
    for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
    std::fclose(f);
    return s;
  }

  TempFolder folder_;
  // Refers to a member of folder_ and so must be declared after it.
  const fs::path& dir_ = folder_.root;
  std::string reader_, source_, out_, err_;
};

TEST_F(TomecCommand, CompilesIntoAReaderThatCarriesTheBook) {
  std::string book = Path("book");
  ASSERT_EQ(Run({source_, "-o", book, "--reader", reader_}), 0) << err_;
  // Loading fills the reader's global book state, which BookTitle and MenuEntryCount then read.
  ASSERT_EQ(LoadBoundBook(book), BoundBook::Loaded);
  EXPECT_EQ(BookTitle(), "Command line");
  EXPECT_EQ(MenuEntryCount(), 2);
  EXPECT_NE(out_.find("packed"), std::string::npos) << out_;
  // The size told to the author must be that of the finished file, help and trailer included, so
  // it is compared with the file itself.
  EXPECT_NE(out_.find("reader:     " + std::to_string(fs::file_size(book)) + " bytes\n"),
            std::string::npos)
      << out_;
  EXPECT_TRUE((fs::status(book).permissions() & fs::perms::owner_exec) != fs::perms::none);
}

TEST_F(TomecCommand, WritesTheBareImageOnRequest) {
  std::string image = Path("book.img");
  ASSERT_EQ(Run({source_, "--image-only", "-o", image}), 0) << err_;
  std::string bytes = ReadFile(image);
  // The image on disk must match, byte for byte, what the compiler gives for the same source when
  // it is called directly.
  EXPECT_EQ(
      bytes,
      std::string(reinterpret_cast<const char*>(MustCompile(ReadFile(source_), source_).data()),
                  ImageSize));
}

TEST_F(TomecCommand, ExtractsTheSameSourceFromAReaderAndFromItsImage) {
  ASSERT_EQ(Run({source_, "-o", Path("book"), "--reader", reader_}), 0) << err_;
  ASSERT_EQ(Run({source_, "--image-only", "-o", Path("book.img")}), 0) << err_;
  ASSERT_EQ(Run({"--extract", Path("book"), "-o", Path("back.txt")}), 0) << err_;
  ASSERT_EQ(Run({"--extract", Path("book.img"), "-o", "-"}), 0) << err_;
  EXPECT_EQ(out_, ReadFile(Path("back.txt")));
  // The extracted text need not be spelled like the original source. What counts is that both
  // compile to the same image.
  EXPECT_EQ(MustCompile(out_), MustCompile(ReadFile(source_), source_));

  // The bare reader carries no book, so there is nothing to extract and no output file may appear.
  EXPECT_EQ(Run({"--extract", reader_, "-o", Path("none.txt")}), 1);
  EXPECT_NE(err_.find("neither"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(Path("none.txt")));
}

TEST_F(TomecCommand, ALargeImageIsWrittenBoundAndExtractedAgain) {
  const std::string image = Path("large.img"), book = Path("large"), back = Path("large.txt");
  ASSERT_EQ(Run({source_, "--large", "--image-only", "-o", image}), 0) << err_;
  EXPECT_NE(out_.find("2 lines in 2 sections, as a large image"), std::string::npos) << out_;
  const std::string bytes = ReadFile(image);
  ASSERT_EQ(CheckLargeImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}).kind,
            LargeImageKind::Valid);
  ASSERT_EQ(Run({"--bind", image, "-o", book, "--reader", reader_}), 0) << err_;
  const std::string bound = ReadFile(book);
  // A bound reader ends with the image and then its trailer, so the tail of the file, counted back
  // by both lengths, must be exactly these two. The trailer carries the large format's own mark.
  EXPECT_EQ(bound.substr(bound.size() - TrailerSize - bytes.size()),
            bytes + MakeTrailer(static_cast<uint32_t>(bytes.size()), LargeTrailerFormat));
  ASSERT_EQ(Run({"--extract", book, "-o", back}), 0) << err_;
  // Extraction puts the .large directive first. That is why the next run gets a large image
  // without the --large option and can be compared with the first one.
  EXPECT_EQ(ReadFile(back).substr(0, 7), ".large\n");
  ASSERT_EQ(Run({back, "--image-only", "-o", Path("again.img")}), 0) << err_;
  EXPECT_EQ(ReadFile(Path("again.img")), bytes);

  struct Case {
    const char* what;
    std::size_t at;  // a header byte changed, or npos for a source given as an image
    std::string says;
  } cases[] = {
      {"newer", 8, "a large image of a newer format"},
      {"damaged", 16, "a damaged large image"},
      {"no image", std::string::npos, "is no book image"},
  };
  for (const Case& c : cases) {
    std::string wrong = bytes;
    // Raising one header byte by 1 is enough: at offset 8 the image counts as newer, at offset 16
    // as damaged. The third case leaves the image alone and hands over the source text.
    if (c.at != std::string::npos) wrong[c.at] = static_cast<char>(wrong[c.at] + 1);
    Write(Path("wrong.img"), c.at == std::string::npos ? ReadFile(source_) : wrong);
    EXPECT_EQ(Run({"--bind", Path("wrong.img"), "-o", Path("wrong"), "--reader", reader_}), 1)
        << c.what;
    EXPECT_NE(err_.find(c.says), std::string::npos) << c.what << ": " << err_;
    EXPECT_FALSE(fs::exists(Path("wrong"))) << c.what;
  }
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
  // Also looks for temporary files, which a run that gave up halfway could leave beside the
  // output.
  for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
  EXPECT_EQ(Run({source_, "-o", Path("book"), "--reader", Path("no-such-reader")}), 1);
  EXPECT_FALSE(fs::exists(Path("book")));
}

TEST_F(TomecCommand, WritesIntoAPipeWithoutReplacingIt) {
  std::string image = Path("book.img");
  ASSERT_EQ(Run({source_, "--image-only", "-o", image}), 0) << err_;

  std::string pipe = Path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The reading end is opened first and without blocking. A blocking open would wait for a writer
  // that this same thread has yet to start, and a writer without a reader would wait just as long.
  int reading = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reading, 0);
  ASSERT_EQ(Run({"--extract", image, "-o", pipe}), 0) << err_;
  std::string received(4096, '\0');
  // The command has finished by now and its short text waits in the pipe, so one read fetches it.
  ssize_t n = ::read(reading, received.data(), received.size());
  ::close(reading);
  ASSERT_GT(n, 0);
  received.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(MustCompile(received), MustCompile(ReadFile(source_), source_));
  // Output to a regular file may be put in place by replacing the file; a pipe must still be a
  // pipe afterwards.
  EXPECT_TRUE(fs::is_fifo(pipe));
}

// Every file in the folder: its name, bytes and mode.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    // symlink_status describes a link itself and not its target, so a link that changes or points
    // nowhere is still recorded as it is.
    std::string what = std::to_string(static_cast<int>(e.symlink_status().permissions()));
    // Links are tested first because is_regular_file follows them and would record the target's
    // bytes instead.
    if (e.is_symlink()) {
      what += " -> " + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      what += " " + ReadFile(e.path().string());
    }
    // The map sorts by name, so two snapshots compare equal whatever order the folder is listed
    // in.
    files[e.path().filename().string()] = what;
  }
  return files;
}

TEST_F(TomecCommand, RefusesWhatWouldLoseAFileAndChangesNothing) {
  ASSERT_EQ(Run({source_, "-o", Path("book"), "--reader", reader_}), 0) << err_;
  ASSERT_EQ(Run({source_, "--image-only", "-o", Path("book.img")}), 0) << err_;
  fs::create_directory(Path("folder"));
  // A hard link and the dotted path below name the source in other words. Comparing path strings
  // would miss both, so the command has to compare the files themselves.
  fs::create_hard_link(source_, Path("hard.txt"));
  fs::create_symlink(source_, Path("link.txt"));
  // The target does not exist, so a check that follows the link would take this name for a free
  // one.
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  Write(Path("not-a-reader"), FakeReader(false));
  const std::string dotted = (dir_ / "." / "book.txt").string();
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string says;
  } cases[] = {
      {{source_, "-o", dotted, "--reader", reader_}, 1, "is the same file as"},
      {{Path("hard.txt"), "--image-only", "-o", source_}, 1, "is the same file as"},
      {{source_, "-o", Path("link.txt"), "--reader", reader_}, 1, "is a symbolic link"},
      {{source_, "-o", Path("dangling"), "--reader", reader_}, 1, "is a symbolic link"},
      {{source_, "-o", reader_, "--reader", reader_}, 1, "is the same file as " + reader_},
      {{"--extract", Path("book"), "-o", Path("book")}, 1, "is the same file as"},
      {{"--bind", Path("book.img"), "-o", Path("book.img"), "--reader", reader_},
       1,
       "is the same file as"},
      {{Path("folder"), "-o", Path("out"), "--reader", reader_}, 1, "is a folder"},
      {{"--extract", Path("folder"), "-o", Path("out")}, 1, "is a folder"},
      {{"--bind", Path("folder"), "-o", Path("out"), "--reader", reader_}, 1, "is a folder"},
      {{source_, "-o", Path("out"), "--reader", Path("folder")}, 1, "is a folder"},
      {{Path("missing.txt"), "-o", Path("out"), "--reader", reader_}, 1, "cannot open"},
      {{source_, "-o", Path("out"), "--reader", Path("not-a-reader")},
       1,
       Path("not-a-reader") + " is not a tome reader"},
      {{source_, "-o", "-", "--reader", reader_}, 2, "a reader is a program"},
  };
  // Taken after all the set-up and compared after each case, so a case that changes the folder is
  // caught at once.
  const std::map<std::string, std::string> before = Snapshot(dir_);
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), c.code) << c.args[0] << " " << c.args[2];
    EXPECT_NE(err_.find(c.says), std::string::npos) << err_;
    // A refused job is told in exactly one line, while a wrong command line, code 2, must not be,
    // since the usage comes with it.
    EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n') == 1, c.code == 1) << err_;
    EXPECT_EQ(Snapshot(dir_), before) << c.args[0] << " " << c.args[2];
  }
}

TEST_F(TomecCommand, StandardOutputTakesImagesAndSourcesAndAFullOneIsTold) {
  // Calls RunTomec directly, because this test chooses the output stream itself and Run would
  // supply its own.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_EQ(RunTomec({source_, "--image-only", "-o", "-"}, out, err), 0);
  std::string image = Slurp(out);
  EXPECT_EQ(image.size(), ImageSize);
  // Called only to close the file.
  Slurp(err);
  EXPECT_FALSE(fs::exists(Path("-")));

  Write(Path("book.img"), image);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--extract", Path("book.img"), "-o", "-"},
        std::vector<std::string>{source_, "--image-only", "-o", "-"}}) {
    // Linux lets /dev/full be opened but fails writes with "no space left". The extracted source
    // is short enough to sit in the stream's buffer, so the error shows only when the command
    // flushes.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    err = std::tmpfile();
    EXPECT_EQ(RunTomec(args, full, err), 1);
    std::fclose(full);
    EXPECT_NE(Slurp(err).find("cannot write to standard output"), std::string::npos);
  }
}

// The author's help text a written reader carries, as the reader reads it.
std::optional<std::string> HelpIn(const std::string& reader) {
  // Gives nullopt both for a reader without a help text and for one whose help text is damaged;
  // the tests that need to tell these apart look at the messages.
  std::string bytes = ReadFile(reader);
  CarriedText help = CarriedHelpText(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  if (help.kind != TrailerKind::Valid) return std::nullopt;
  return help.text;
}

std::vector<uint8_t> ImageIn(const std::string& reader) {
  std::string bytes = ReadFile(reader);
  // value() throws when the reader carries no image, which fails the test on the spot.
  return CarriedImage(std::vector<uint8_t>(bytes.begin(), bytes.end())).value();
}

TEST_F(TomecCommand, AnAuthorsHelpTextTravelsInTheReader) {
  fs::create_directories(dir_ / "src" / "docs");
  // UTF-8 in the file, CP437 in the reader: the two bytes of the accented e become 0x82 and the
  // three of the line glyph become 0xC4. The CR LF stays as it is.
  const std::string help = "Keys: caf\xC3\xA9 \xE2\x94\x80\r\n";
  const std::string shown = "Keys: caf\x82 \xC4\r\n";
  Write(Path("src/docs/keys.txt"), help);
  Write(Path("other.txt"), "Other: text\n");
  // The path is given relative to the source's folder, src, and not to the folder the test runs
  // in.
  Write(Path("src/book.txt"), ReadFile(source_) + ".helpdoc docs/keys.txt\n");
  Write(Path("src/book.md"), "---\ntitle: Command line\nhelp: docs/keys.txt\n---\n# One\n");
  // Gives the --bind case below an image to bind; it holds the same book as source_.
  ASSERT_EQ(Run({source_, "--image-only", "-o", Path("book.img")}), 0) << err_;
  const std::vector<uint8_t> image = MustCompile(ReadFile(source_), source_);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string carried;
  } cases[] = {
      {"--help-doc", {source_, "--help-doc", Path("src/docs/keys.txt")}, shown},
      {".helpdoc, beside the source", {Path("src/book.txt")}, shown},
      {"--help-doc over .helpdoc",
       {Path("src/book.txt"), "--help-doc", Path("other.txt")},
       "Other: text\n"},
      {"the front matter's help:", {Path("src/book.md")}, shown},
      {"--bind with --help-doc",
       {"--bind", Path("book.img"), "--help-doc", Path("src/docs/keys.txt")},
       shown},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", Path("book"), "--reader", reader_});
    ASSERT_EQ(Run(args), 0) << c.what << ": " << err_;
    EXPECT_EQ(HelpIn(Path("book")), c.carried) << c.what;
    // The size told is that of the text as carried: 14 bytes for the first case, though its UTF-8
    // file has 17.
    EXPECT_NE(out_.find("help text:  " + std::to_string(c.carried.size()) + " bytes"),
              std::string::npos)
        << c.what << ": " << out_;
    // The book's image is what it is without help.
    if (c.args[0] != Path("src/book.md")) {
      EXPECT_EQ(ImageIn(Path("book")), image) << c.what;
    }
  }
  // Without one the reader keeps its own, and binds as it always did.
  ASSERT_EQ(Run({source_, "-o", Path("book"), "--reader", reader_}), 0) << err_;
  EXPECT_EQ(HelpIn(Path("book")), std::nullopt);
  // Reader, image and trailer add up to the whole file, so nothing else was appended.
  EXPECT_EQ(ReadFile(Path("book")).size(), FakeReader().size() + ImageSize + TrailerSize);
}

TEST_F(TomecCommand, ExtractingGivesTheHelpTextBackBesideTheSource) {
  Write(Path("keys.txt"), "Keys: caf\xC3\xA9\r\n\x01 smile\r\n");
  ASSERT_EQ(Run({source_, "--help-doc", Path("keys.txt"), "-o", Path("book"), "--reader", reader_}),
            0)
      << err_;
  ASSERT_EQ(Run({"--extract", Path("book"), "-o", Path("back.txt")}), 0) << err_;
  // The help file is named after the output, and the directive names it without a folder, so the
  // pair can be moved together.
  EXPECT_NE(ReadFile(Path("back.txt")).find("\n.helpdoc back.txt.help\n"), std::string::npos);
  // The control byte 0x01 comes back as the smiling face, its CP437 glyph. The file therefore
  // differs from keys.txt, yet it carries the same text, as the identical reader built from it
  // shows.
  EXPECT_EQ(ReadFile(Path("back.txt.help")), "Keys: caf\xC3\xA9\r\n\xE2\x98\xBA smile\r\n");
  ASSERT_EQ(Run({Path("back.txt"), "-o", Path("again"), "--reader", reader_}), 0) << err_;
  EXPECT_EQ(ReadFile(Path("again")), ReadFile(Path("book")));

  // The same text there already is fine; another is not replaced, and nothing is written.
  ASSERT_EQ(Run({"--extract", Path("book"), "-o", Path("back.txt")}), 0) << err_;
  Write(Path("back.txt.help"), "edited by hand\n");
  // Changing the source too shows that the clash over the help file is found before either file is
  // written.
  Write(Path("back.txt"), "kept\n");
  const std::map<std::string, std::string> before = Snapshot(dir_);
  EXPECT_EQ(Run({"--extract", Path("book"), "-o", Path("back.txt")}), 1);
  EXPECT_NE(err_.find(Path("back.txt.help") + " is there already"), std::string::npos) << err_;
  EXPECT_EQ(Snapshot(dir_), before);

  // Standard output takes the source alone, and says so.
  ASSERT_EQ(Run({"--extract", Path("book"), "-o", "-"}), 0) << err_;
  EXPECT_EQ(out_.find(".helpdoc"), std::string::npos) << out_;
  EXPECT_NE(err_.find("warning: the reader's help text is left out"), std::string::npos) << err_;
  EXPECT_EQ(MustCompile(out_), MustCompile(ReadFile(source_), source_));

  // A damaged one is told and left out.
  std::string damaged = ReadFile(Path("book"));
  // Image and trailer close the file, so the fourth byte before them belongs to the help part. One
  // flipped bit there spoils the help while the book stays whole, and extraction still ends with
  // 0.
  damaged[damaged.size() - TrailerSize - ImageSize - 4] ^= 2;
  Write(Path("damaged"), damaged);
  ASSERT_EQ(Run({"--extract", Path("damaged"), "-o", Path("plain.txt")}), 0) << err_;
  EXPECT_NE(err_.find("help text is damaged"), std::string::npos) << err_;
  EXPECT_EQ(ReadFile(Path("plain.txt")).find(".helpdoc"), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("plain.txt.help")));
}

TEST_F(TomecCommand, AHelpTextThatCannotBeReadWritesNothing) {
  fs::create_directory(Path("folder"));
  Write(Path("euro.txt"), "Keys: \xE2\x82\xAC\n");
  Write(Path("huge.txt"), "");
  // One byte over the limit: 1048577 where 1 MiB is 1048576.
  fs::resize_file(Path("huge.txt"), (1u << 20) + 1);
  Write(Path("names-missing.txt"), ".helpdoc missing.txt\nline\n");
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{source_, "--help-doc", Path("missing.txt")}, "the help text: cannot open"},
      {{source_, "--help-doc", Path("folder")}, "is a folder"},
      {{source_, "--help-doc", Path("huge.txt")}, "larger than a help text may be (1 MiB)"},
      {{source_, "--help-doc", Path("euro.txt")}, Path("euro.txt") + ":1:7: error:"},
      {{Path("names-missing.txt")}, "cannot open " + Path("missing.txt")},
      {{"--bind", Path("book.img"), "--help-doc", Path("euro.txt")}, "cannot stand in the help"},
  };
  // Made before the snapshot, so that the image does not count as a change; the --bind case needs
  // it.
  ASSERT_EQ(Run({source_, "--image-only", "-o", Path("book.img")}), 0) << err_;
  const std::map<std::string, std::string> before = Snapshot(dir_);
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", Path("book"), "--reader", reader_});
    EXPECT_EQ(Run(args), 1) << c.says;
    EXPECT_NE(err_.find(c.says), std::string::npos) << err_;
    EXPECT_EQ(Snapshot(dir_), before) << c.says;
  }
  ASSERT_EQ(Run({source_, "--help-doc", Path("euro.txt"), "--substitute", "-o", Path("book"),
                 "--reader", reader_}),
            0)
      << err_;
  EXPECT_EQ(HelpIn(Path("book")), "Keys: EUR\n");
  // An image has no room for one: the source's .helpdoc is not read for it.
  EXPECT_EQ(Run({Path("names-missing.txt"), "--image-only", "-o", Path("x.img")}), 0) << err_;
}

TEST_F(TomecCommand, ViewReadsMarkdownByItsNameAndAnythingElseAsTextTellingOnlyErrors) {
  // As a book source this would be directives and a bold tag.
  Write(source_, ".title T\n{b}x\n");
  Write(Path("notes.md"), "# One\n\n\xe2\x80\x9cquoted\xe2\x80\x9d\n\n# Two\n\ntext\n");
  struct Case {
    std::vector<std::string> args;
    std::string title;
    int entries;
    std::string firstLine;
    bool warned = false;
  };
  // The same files go through different modes. With --view the name decides: book.txt is shown as
  // it stands under its full name, and notes.md is read as Markdown, with a title without the
  // ending and an entry for each of its two headings. With --text even the Markdown file is plain
  // lines.
  const std::vector<Case> cases = {
      {{source_, "--view"}, "book.txt", 0, ".title T"},
      {{source_, "--text"}, "book.txt", 0, ".title T"},
      {{source_}, "T", 0, "\x06x"},
      {{Path("notes.md"), "--view"}, "notes", 2, "~\x06One"},
      {{Path("notes.md"), "--text"}, "notes.md", 0, "# One", true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", Path("book"), "--reader", reader_});
    ASSERT_EQ(Run(args), 0) << err_;
    ASSERT_EQ(LoadBoundBook(Path("book")), BoundBook::Loaded);
    LineCount = HeaderLineCount();
    SelectFirstStore();
    EXPECT_EQ(BookTitle(), c.title) << ::testing::PrintToString(c.args);
    EXPECT_EQ(MenuEntryCount(), c.entries) << ::testing::PrintToString(c.args);
    EXPECT_EQ(ReaderText(1), c.firstLine) << ::testing::PrintToString(c.args);
    // The replaced quotes are told to an author, not to a reader.
    EXPECT_EQ(err_.find("warning") != std::string::npos, c.warned) << err_;
  }

  // An error is still told under --view, which silences warnings alone.
  EXPECT_EQ(Run({Path("missing.txt"), "--view", "-o", Path("book"), "--reader", reader_}), 1);
  EXPECT_NE(err_.find("missing.txt"), std::string::npos) << err_;
}

TEST_F(TomecCommand, AWrongCommandLineIsTold) {
  // Missing, doubled and contradictory arguments. Several name files that do not exist, such as
  // x.img; a run that got as far as opening them would end with 1, so code 2 shows that the
  // arguments are judged first.
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {source_},
      {source_, source_, "-o", Path("x")},
      {"--bind", Path("x.img"), "--extract", Path("y"), "-o", Path("x")},
      {"--bind", Path("x.img"), "--image-only", "-o", Path("x")},
      {"--extract", Path("y"), "--reader", reader_, "-o", Path("x")},
      {"--frobnicate", source_, "-o", Path("x")},
      {"-o"},
      {source_, "-o", Path("x"), "--help-doc"},
      {source_, "--image-only", "--help-doc", Path("h"), "-o", Path("x")},
      {"--extract", Path("y"), "--help-doc", Path("h"), "-o", Path("x")},
      {source_, "--markdown", "--text", "-o", Path("x")},
      {"--text", "--bind", Path("x.img"), "-o", Path("x")},
      {source_, "--view", "--width", "60", "-o", Path("x")},
      {source_, "--text", "--substitute", "-o", Path("x")},
  };
  for (const std::vector<std::string>& args : wrong) {
    EXPECT_EQ(Run(args), 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(err_.find("usage:"), std::string::npos);
  }
  // Asking for help is no mistake: the code is 0 and the text goes to standard output, not to the
  // error stream.
  ASSERT_EQ(Run({"--help"}), 0);
  for (const char* mode : {"--image-only", "--extract", "--bind", "--reader", "--help-doc"}) {
    EXPECT_NE(out_.find(mode), std::string::npos) << mode;
  }
}

}  // namespace
}  // namespace tome
