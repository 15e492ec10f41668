// The author's help text that a reader carries between its program and its
// book: the reader and tomec read it alike, and a damaged one is passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/book_image.h"
#include "book/bound_book.h"
#include "format/layout.h"
#include "format/trailer.h"
#include "support/fake_reader.h"
#include "support/temp_folder.h"
#include "tomec/binder.h"
#include "tomec/image_writer.h"

namespace tome {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

TEST(HelpBlockTest, JudgesEveryKindOfHelpTrailer) {
  const std::string text = "Keys: what they do\r\n";
  const std::string program(100, 'p');
  const std::string good = program + MakeHelpBlock(text);
  auto patched = [&](std::size_t at, uint8_t value) {
    std::string s = good;
    s[program.size() + text.size() + at] = static_cast<char>(value);
    return s;
  };
  // A length that reaches one byte before the file's start.
  std::string tooLong = good;
  tooLong[program.size() + text.size() + 8] = static_cast<char>(good.size() - HelpTrailerSize + 1);
  // The trailer alone of a text of this length, as it ends a file of 4 MiB.
  auto trailerOf = [](uint32_t length) {
    std::string t(HelpTrailerMagic);
    for (uint32_t v : {length, HelpTrailerFormat})
      for (int i = 0; i < 4; ++i) t.push_back(static_cast<char>(v >> (8 * i)));
    return t;
  };
  struct Case {
    const char* what;
    std::string before;
    TrailerKind kind;
    std::string text = "";
    uint64_t end = 0;  // where the block ends; 0: after `before`
  } cases[] = {
      {"a help text after the program", good, TrailerKind::Valid, text},
      {"a help text at the file's start", MakeHelpBlock(text), TrailerKind::Valid, text},
      {"an empty help text", program + MakeHelpBlock(""), TrailerKind::Valid},
      {"another format", patched(12, 2), TrailerKind::Damaged},
      {"a length past the file's start", tooLong, TrailerKind::Damaged},
      {"the largest help text", trailerOf(MaxHelpSize), TrailerKind::Valid, "", 4u << 20},
      {"a length past the largest help text", trailerOf(MaxHelpSize + 1), TrailerKind::Damaged, "",
       4u << 20},
      {"no magic", patched(0, 'X'), TrailerKind::Absent},
      {"no help text", program, TrailerKind::Absent},
      {"less than a trailer", "TOMEHELP", TrailerKind::Absent},
  };
  for (const Case& c : cases) {
    const uint64_t end = c.end ? c.end : c.before.size();
    HelpBlock b = ParseHelpBlock(Bytes(c.before), end);
    EXPECT_EQ(b.kind, c.kind) << c.what;
    if (b.kind != TrailerKind::Valid) continue;
    EXPECT_EQ(b.offset + b.size + HelpTrailerSize, end) << c.what;
    if (!c.end) {
      EXPECT_EQ(c.before.substr(b.offset, b.size), c.text) << c.what;
    }
  }
}

class BoundHelpTest : public ::testing::Test {
 protected:
  BoundHelpTest() {
    CarriedHelp.reset();
    TempFolder::Write(reader_, FakeReader());
    BookLayout b;
    b.title = "Helped";
    b.lines = {"a line"};
    image_ = WriteImage(b).image;
  }
  ~BoundHelpTest() override { CarriedHelp.reset(); }

  std::string Bind(const std::optional<std::string>& help) {
    std::string bound, error;
    EXPECT_TRUE(MakeBoundReader(reader_, image_, bound, error, help)) << error;
    return bound;
  }
  // Loads the reader as its own start-up does; false when it has no book.
  bool Load(const std::string& bound) {
    TempFolder::Write(out_, bound);
    return LoadBoundBook(out_) == BoundBook::Loaded && BookTitle() == "Helped";
  }

  TempFolder folder_;
  std::string reader_ = folder_.Path("reader"), out_ = folder_.Path("out");
  std::vector<uint8_t> image_;
};

TEST_F(BoundHelpTest, TheHelpTextLiesBetweenTheProgramAndAnUnchangedBook) {
  const std::string help = "Keys: what they do\r\n\xC4\xC4 drawn \xC4\xC4\r\n";
  const std::string bound = Bind(help);
  const std::string image(image_.begin(), image_.end());
  EXPECT_EQ(bound, FakeReader() + help + MakeHelpBlock(help).substr(help.size()) + image +
                       MakeTrailer(ImageSize));
  ASSERT_TRUE(Load(bound));
  EXPECT_EQ(CarriedHelp, help);
  CarriedText read = CarriedHelpText(Bytes(bound));
  EXPECT_EQ(read.kind, TrailerKind::Valid);
  EXPECT_EQ(read.text, help);
  EXPECT_EQ(CarriedImage(Bytes(bound)), image_);

  // Without help, the reader is what it always was.
  const std::string plain = Bind(std::nullopt);
  EXPECT_EQ(plain, FakeReader() + image + MakeTrailer(ImageSize));
  ASSERT_TRUE(Load(plain));
  EXPECT_FALSE(CarriedHelp.has_value());
  EXPECT_EQ(CarriedHelpText(Bytes(plain)).kind, TrailerKind::Absent);
}

TEST_F(BoundHelpTest, RebindingReplacesTheHelpTextWithTheBook) {
  TempFolder::Write(out_, Bind("old help\r\n"));
  std::string error;
  ASSERT_TRUE(BindReader(out_, image_, out_, error, std::string("new help\r\n"))) << error;
  ASSERT_TRUE(Load(TempFolder::Read(out_)));
  EXPECT_EQ(CarriedHelp, "new help\r\n");
  ASSERT_TRUE(BindReader(out_, image_, out_, error)) << error;
  EXPECT_EQ(TempFolder::Read(out_).size(), FakeReader().size() + ImageSize + TrailerSize);
  ASSERT_TRUE(Load(TempFolder::Read(out_)));
  EXPECT_FALSE(CarriedHelp.has_value());
}

TEST_F(BoundHelpTest, ADamagedHelpTextIsPassedOverAndTheBookStillLoads) {
  const std::string help = "Keys: what they do\r\n";
  const std::string good = Bind(help);
  const std::size_t trailerAt = FakeReader().size() + help.size();
  struct Case {
    const char* what;
    std::size_t at;
    uint8_t flip;
  } cases[] = {
      {"a length past the program's start", 9, 0x04},
      {"a length past the largest help text", 10, 0x40},
      {"another format", 12, 0x02},
  };
  for (const Case& c : cases) {
    std::string bound = good;
    bound[trailerAt + c.at] = static_cast<char>(bound[trailerAt + c.at] ^ c.flip);
    CarriedHelp = "left from before";
    ASSERT_TRUE(Load(bound)) << c.what;
    EXPECT_FALSE(CarriedHelp.has_value()) << c.what;
    EXPECT_EQ(CarriedHelpText(Bytes(bound)).kind, TrailerKind::Damaged) << c.what;
  }
  std::string bound, error;
  EXPECT_FALSE(MakeBoundReader(reader_, image_, bound, error, std::string(MaxHelpSize + 1, 'x')));
  EXPECT_NE(error.find("at most 1048576 bytes"), std::string::npos) << error;
}

}  // namespace
}  // namespace tome
