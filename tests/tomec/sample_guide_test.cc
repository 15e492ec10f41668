// The guide that tome carries shows every kind of line a book can hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tomec/compiled_book.h"
#include "tomec/image_reader.h"

namespace tome {
namespace {

// Tries each colon-separated folder of PATH in turn. With PATH unset or empty there is no folder
// to try and the answer is false. Only existence is checked, not whether the file may be run.
bool OnPath(const std::string& program) {
  std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
  for (std::string dir; std::getline(path, dir, ':');) {
    if (std::filesystem::exists(std::filesystem::path(dir) / program)) return true;
  }
  return false;
}

TEST(SampleGuide, CompilesCleanlyAndShowsEveryFeature) {
  CompileOutcome out = CompileSource(ReadFile(GuidePath("guide.txt")));
  // Every diagnostic is a failure, warnings included; ADD_FAILURE does not stop the test, so all
  // of them are listed.
  for (const Diagnostic& d : out.diagnostics) ADD_FAILURE() << FormatDiagnostic("guide.txt", d);
  ASSERT_FALSE(out.image.empty());
  BookLayout book;
  std::string error;
  ASSERT_TRUE(ReadImage(out.image, book, error)) << error;
  EXPECT_GE(book.menuEntries.size(), 2u) << "the reader opens in the contents menu";
  EXPECT_FALSE(book.headings.empty());
  EXPECT_FALSE(book.infoLines.empty());
  EXPECT_TRUE(book.packed);

  LoadIntoReader(out.image);
  bool colours = false, wide = false, screenOnly = false, boxes = false, program = false;
  bool cellsWithAttributes = false, cellsWithout = false;
  for (int n = 1; n <= LineCount; ++n) {
    std::string text = ReaderText(static_cast<unsigned>(n));
    const std::string& stored = book.lines[n - 1];
    // IsCellLine goes with the line ReaderText has just read, so it is tested before the next
    // call. Among cell lines, a stored first byte of 27 marks those with attributes.
    if (IsCellLine) {
      (stored[0] == 27 ? cellsWithAttributes : cellsWithout) = true;
    } else {
      colours = colours || text.find_first_of("\x03\x06\x10") != std::string::npos;
      // Measured without codes, which take no column: with a margin of 5, a text of 76 characters
      // reaches 81 and counts as wide.
      wide = wide || ReaderText(static_cast<unsigned>(n), false).size() + LeftMargin() > 80;
      screenOnly = screenOnly || text.rfind("-C-", 0) == 0;
      if (text.rfind("[X", 0) == 0) {
        // Takes what stands between the first colon and the next space or bracket: "[X -P :date]"
        // gives "date".
        std::string command = text.substr(text.find(':') + 1);
        command = command.substr(0, command.find_first_of(" ]"));
        EXPECT_TRUE(OnPath(command)) << command << " is not a program every Linux has";
        program = true;
      }
    }
    // Box-drawing characters lie at 179 to 218 in code page 437. The cast is needed because a
    // signed char would make them negative.
    for (char c : text)
      boxes = boxes || (static_cast<uint8_t>(c) >= 179 && static_cast<uint8_t>(c) <= 218);
  }
  EXPECT_TRUE(colours);
  EXPECT_TRUE(wide) << "a line that needs the view shifted";
  EXPECT_TRUE(screenOnly);
  EXPECT_TRUE(boxes);
  EXPECT_TRUE(program);
  EXPECT_TRUE(cellsWithAttributes);
  EXPECT_TRUE(cellsWithout);
}

TEST(SampleGuide, HelpFileFitsTheHelpScreenAndLabelsItsKeys) {
  std::string help = ReadFile(GuidePath("HELP.DOC"));
  ASSERT_FALSE(help.empty());
  ASSERT_EQ(help.substr(help.size() - 2), "\r\n");
  std::vector<std::string> lines;
  // Cuts the file at each CR LF; a last line without one fails the assertion instead of being
  // dropped.
  for (std::size_t at = 0; at < help.size();) {
    std::size_t end = help.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    lines.push_back(help.substr(at, end - at));
    at = end + 2;
  }
  EXPECT_LE(lines.size(), 21u) << "a 25-row screen shows 21 lines of help";
  int labelled = 0;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 78u) << line;
    // The CR LF pairs are already cut away, so a line feed found here stood alone.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    if (line.find(':') != std::string::npos) ++labelled;
  }
  EXPECT_GT(labelled, 0);
}

}  // namespace
}  // namespace tome
