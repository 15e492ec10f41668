/*
 * Checks the conversion of help text between UTF-8 files and code page 437 bytes, and how a book
 * names its help file. ReadHelpText turns each UTF-8 character into one byte and takes a file that
 * is not UTF-8 as it stands; a character the code page lacks is an error unless a Substitutions is
 * passed in. HelpTextAsUtf8 goes the other way, and its output must read back to the same bytes.
 * The file's name reaches helpDoc from a .helpdoc line or from the front matter.
 */
#include "tomec/help_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tomec/compiler.h"
#include "tomec/markdown.h"

namespace tome {
namespace {

TEST(HelpText, UnicodeIsReadAsTheReaderShowsItAndOtherBytesAsTheyStand) {
  // The byte order mark is dropped. In the last row 0x82 cannot begin a UTF-8 character, so the
  // file is taken as code page bytes.
  struct Case {
    const char* what;
    std::string file;
    std::string text;
  } cases[] = {
      {"ASCII with both line ends", "Keys: what\r\nthey do\n", "Keys: what\r\nthey do\n"},
      {"UTF-8", "caf\xC3\xA9 \xE2\x94\x80 \xE2\x99\xA5\r\n", "caf\x82 \xC4 \x03\r\n"},
      {"UTF-8 after a byte order mark", "\xEF\xBB\xBF\xC3\xB1", "\xA4"},
      {"control characters", "\t\x01\x1B\x7F", "\t\x01\x1B\x7F"},
      {"code page 437 bytes", "caf\x82 \xC4\xC4\r\n", "caf\x82 \xC4\xC4\r\n"},
  };
  for (const Case& c : cases) {
    HelpTextOutcome h = ReadHelpText(c.file, nullptr);
    ASSERT_TRUE(h.text) << c.what;
    EXPECT_EQ(*h.text, c.text) << c.what;
  }
}

TEST(HelpText, ACharacterCodePage437LacksIsAnErrorOrSubstituted) {
  const std::string file = "Keys:\r\nprice \xE2\x82\xAC 5 and \xE2\x80\x9Cquoted\xE2\x80\x9D\r\n";
  HelpTextOutcome refused = ReadHelpText(file, nullptr);
  EXPECT_FALSE(refused.text);
  // One error for each character: the euro sign and the two quotation marks. The first is reported
  // at 2:7, since "price " fills six columns.
  ASSERT_EQ(refused.diagnostics.Errors(), 3u);
  EXPECT_EQ(FormatDiagnostic("help.txt", refused.diagnostics[0]),
            "help.txt:2:7: error: '\xE2\x82\xAC' cannot stand in the help text: it is not a "
            "character of code page 437");
  Substitutions substitutions;
  HelpTextOutcome replaced = ReadHelpText(file, &substitutions);
  ASSERT_TRUE(replaced.text);
  EXPECT_EQ(*replaced.text, "Keys:\r\nprice EUR 5 and \"quoted\"\r\n");
  EXPECT_EQ(substitutions.Total(), 3u);
}

TEST(HelpText, EveryByteComesBackFromTheFileExtractingWrites) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // Bytes are tried alone and then all together, as neighbouring bytes could join into a UTF-8
  // character.
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    HelpTextOutcome h = ReadHelpText(HelpTextAsUtf8(one), nullptr);
    ASSERT_TRUE(h.text) << b;
    EXPECT_EQ(*h.text, one) << b;
  }
  HelpTextOutcome h = ReadHelpText(HelpTextAsUtf8(all), nullptr);
  ASSERT_TRUE(h.text);
  EXPECT_EQ(*h.text, all);
  // What an editor shows: glyphs for the codes, tabs and line ends as they are.
  EXPECT_EQ(HelpTextAsUtf8("\x01\t\x82\r\n"), "\xE2\x98\xBA\t\xC3\xA9\r\n");
}

TEST(HelpText, TheSourceAndTheFrontMatterNameTheFile) {
  EXPECT_EQ(CompileSource(".helpdoc docs/my help.txt\nline\n").helpDoc, "docs/my help.txt");
  EXPECT_EQ(CompileSource("line\n").helpDoc, "");
  // A missing name and a second .helpdoc are both errors, and an error leaves no image.
  for (const char* wrong : {".helpdoc\nline\n", ".helpdoc a\n.helpdoc b\nline\n"}) {
    CompileOutcome c = CompileSource(wrong);
    EXPECT_TRUE(HasErrors(c.diagnostics)) << wrong;
    EXPECT_TRUE(c.image.empty()) << wrong;
  }
  MarkdownOptions options;
  options.name = "README.md";
  CompileOutcome md = CompileMarkdown("---\nhelp: keys.txt\n---\n# One\n\ntext\n", options);
  EXPECT_EQ(md.helpDoc, "keys.txt");
  EXPECT_FALSE(md.image.empty());
  // The help key must be recognised, so no message may mention it.
  for (const Diagnostic& d : md.diagnostics) EXPECT_EQ(d.message.find("help"), std::string::npos);
}

}  // namespace
}  // namespace tome
