/*
 * Checks how stored lines become text: tabs, colour codes, dictionary codes and runs of cells, and
 * the escapes inside a single run. The lines are put in a book, loaded by Start and read by number
 * from 1; in a packed book high bytes mean something else than in an unpacked one. The kind of
 * line and the fields of a run come back in globals, so they must be checked before the next read.
 */
#include "book/line_access.h"

#include <gtest/gtest.h>

#include <string>

#include "support/reader_run.h"

namespace tome {
namespace {

std::string Text(unsigned line, bool keepCodes) {
  String255 s;
  GetLineText(line, s, keepCodes);
  return std::string(s.View());
}

BookLayout PackedBook(std::vector<std::string> lines) {
  BookLayout b;
  b.packed = true;
  // Code 127 stands for the first entry, 128 for the second and 129 for the third, so 127, "end",
  // 129 reads "the ending".
  b.dictionary = {"the ", "", "ing"};
  b.lines = std::move(lines);
  return b;
}

struct TextCase {
  const char* what;
  std::string stored;
  bool keepCodes;
  std::string expected;
};

TEST(GetLineText, DecodesEveryKindOfTextByte) {
  // In a packed book a leading byte 1 marks a line stored plain: the 1 is dropped and codes 127 to
  // 254 stay characters. Some literals are split because a hex escape would swallow a following
  // letter such as b as one more digit.
  const std::vector<TextCase> cases = {
      {"empty line", "", false, ""},
      {"tab is eight blanks whatever the column", "abc\tx", false, "abc        x"},
      {"colour codes dropped",
       "a\x06"
       "b\x05"
       "c",
       false, "abc"},
      {"colour codes kept",
       "a\x06"
       "b\x05"
       "c",
       true,
       "a\x06"
       "b\x05"
       "c"},
      {"all six codes dropped", "\x03\x04\x05\x06\x10\x11x", false, "x"},
      {"dictionary codes expand",
       "\x7f"
       "end\x81",
       false, "the ending"},
      {"empty entry adds nothing",
       "a\x80"
       "b",
       false, "ab"},
      {"plain-stored line keeps codes 127..254", "\x01\x7f\xc4", false, "\x7f\xc4"},
      {"form feed, tilde and prefixes remain", "-C-a\x0c~", false, "-C-a\x0c~"},
      {"byte 255 is a character", "\xff", false, "\xff"},
  };
  std::vector<std::string> lines;
  for (const TextCase& c : cases) lines.push_back(c.stored);
  ReaderRun run(PackedBook(lines));
  run.Start();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Text(static_cast<unsigned>(i + 1), cases[i].keepCodes), cases[i].expected)
        << cases[i].what;
  }
}

TEST(GetLineText, UnpackedBookTreatsHighBytesAndLeadingOneAsCharacters) {
  BookLayout b;
  b.packed = false;
  b.dictionary = {"the "};
  b.lines = {"\x7f\xc4",
             "\x01"
             "a"};
  ReaderRun run(b);
  run.Start();
  EXPECT_EQ(Text(1, false), "\x7f\xc4");
  EXPECT_EQ(Text(2, false),
            "\x01"
            "a");
}

TEST(GetLineText, LinesOutsideTheBookAreEmpty) {
  ReaderRun run(PackedBook({"one", "two"}));
  run.Start();
  EXPECT_EQ(Text(0, true), "");
  EXPECT_EQ(Text(3, true), "");
  EXPECT_EQ(Text(2, true), "two");
}

TEST(GetLineText, CutsAt255Characters) {
  // 40 tabs make 320 blanks, more than a String255 can hold.
  ReaderRun run(PackedBook({std::string(40, '\t')}));
  run.Start();
  EXPECT_EQ(Text(1, false), std::string(255, ' '));
}

TEST(GetLineText, CellLinesGivePrintableCharacters) {
  // Each run is an attribute, a character and a count. Characters 1 and 13 come out as blanks, so
  // the first line reads as five equals signs and three blanks.
  std::string withAttrs = EncodeCellLine({{31, '=', 5}, {30, 1, 3}}, true);
  std::string withoutAttrs = EncodeCellLine({{0, 'x', 13}, {0, 13, 2}}, false);
  ReaderRun run(PackedBook({withAttrs, withoutAttrs}));
  run.Start();
  EXPECT_EQ(Text(1, true), "=====   ");
  EXPECT_TRUE(IsCellLine);
  EXPECT_TRUE(EscCellLine);
  // Count 13 travels as the escape 0, 0, "3"; character 13 is below 32.
  EXPECT_EQ(Text(2, true), std::string(13, 'x') + "  ");
  EXPECT_TRUE(NulCellLine);
  EXPECT_EQ(Text(1, true).size(), 8u);
}

TEST(GetLineText, LinesSpanBothStores) {
  std::vector<std::string> lines(500, std::string(199, 'a'));
  lines.push_back("last");
  ReaderRun run(PackedBook(lines));
  run.Start();
  // Stops the test if all 501 lines fit in the first store, as the checks below would then say
  // nothing about the second.
  ASSERT_LT(FirstStoreLines(), 501);
  EXPECT_EQ(Text(501, true), "last");
  EXPECT_EQ(Text(FirstStoreLines() + 1u, true), std::string(199, 'a'));
}

TEST(ReadCellRun, DecodesEscapes) {
  struct Case {
    std::string body;
    uint8_t attr, ch, count, bytes;
  };
  // A field is one byte, or three when escaped: 0, 0 and a digit. Digits 5, 1 and 3 give 27, 9 and
  // 13, so the second run takes nine bytes. The lengths are passed because a string built from the
  // literal alone would end at its first 0.
  const std::vector<Case> cases = {
      {std::string("\x1f"
                   "A\x05",
                   3),
       0x1f, 'A', 5, 3},
      {std::string("\0\0"
                   "5"
                   "\0\0"
                   "1"
                   "\0\0"
                   "3",
                   9),
       27, 9, 13, 9},
      {std::string("\0\0"
                   "2"
                   "\0\0"
                   "4"
                   "\0\0"
                   "9",
                   9),
       10, 26, 0, 9},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back("\x1b" + c.body);
  ReaderRun run(PackedBook(lines));
  run.Start();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    unsigned pos = LineStart(static_cast<unsigned>(i + 1));
    ClassifyLine(pos);
    // Steps over the marker byte put in front of the body, so reading starts at the run's first
    // field.
    ++pos;
    ReadCellRun(pos);
    EXPECT_EQ(RunAttr, cases[i].attr) << i;
    EXPECT_EQ(RunChar, cases[i].ch) << i;
    EXPECT_EQ(RunCount, cases[i].count) << i;
    EXPECT_EQ(RunBytes, cases[i].bytes) << i;
  }
}

}  // namespace
}  // namespace tome
