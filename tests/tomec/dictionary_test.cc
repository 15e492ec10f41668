/*
 * Checks how a book's text is shortened with a dictionary, where one code byte stands for a whole
 * entry. ChooseDictionary picks entries from the texts, DictionaryIndex packs a line with them,
 * and Unpack expands the result so that it can be compared with the original. Pack takes the
 * number of leading bytes to leave alone and returns no value when a line cannot be written with
 * the given entries.
 */
#include "tomec/dictionary.h"

#include <gtest/gtest.h>

#include <set>

#include "book/book_image.h"
#include "support/sample_book.h"

namespace tome {
namespace {

std::string Unpack(const std::string& packed, const std::vector<std::string>& entries) {
  std::string text;
  for (char c : packed) {
    auto b = static_cast<uint8_t>(c);
    // Code 127 is entry 0, 128 entry 1 and so on. at() throws on a code past the last entry, so a
    // wrong code fails the test instead of reading beyond the vector.
    if (IsCodeByte(b)) {
      text += entries.at(b - 127u);
    } else {
      text.push_back(c);
    }
  }
  return text;
}

std::vector<std::string> Prose() {
  const std::vector<std::string> words = {"the", "reader", "shows", "one", "book",    "page", "by",
                                          "and", "finds",  "text",  "in",  "section", "of",   "it"};
  std::vector<std::string> lines;
  for (int i = 0; i < 400; ++i) {
    std::string line;
    // i * 7 is 0 or 7 modulo the 14 words, so even and odd i give two different lines, 200 of
    // each: plenty of repetition, and the same on each run.
    for (int w = 0; w < 9; ++w) line += words[(i * 7 + w * w + w) % words.size()] + " ";
    lines.push_back(line);
  }
  return lines;
}

// Taking "abc" first leaves d, e and f as plain bytes, 4 in all; "ab" then "cdef" needs 2.
TEST(DictionaryPack, FindsTheFewestBytesWhereLongestFirstDoesNot) {
  const std::vector<std::string> entries = {"abc", "cdef", "ab"};
  std::optional<std::string> packed = DictionaryIndex(entries).Pack("abcdef", 0);
  ASSERT_TRUE(packed);
  EXPECT_LT(packed->size(), PackText("abcdef", entries).size());
  EXPECT_EQ(Unpack(*packed, entries), "abcdef");
}

TEST(DictionaryPack, LeavesTheKeptPrefixAndUnpackableBytesAsTheyAre) {
  const std::vector<std::string> entries = {"[X", "te", "ab"};
  DictionaryIndex index(entries);
  // "[X" and "te" also occur inside the 7 kept bytes, so packing there would show. The literal is
  // split after \x06 because the escape would otherwise take in the hex digits a and b.
  std::optional<std::string> packed = index.Pack(
      "[X :te]te\tab\x06"
      "ab~",
      7);
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->substr(0, 7), "[X :te]");
  EXPECT_EQ(Unpack(*packed, entries),
            "[X :te]te\tab\x06"
            "ab~");
  // Position 8 is the 7 kept bytes plus one code for "te".
  EXPECT_EQ(packed->find("\t"), 8u) << "the tab is neither packed nor part of an entry";
}

TEST(DictionaryPack, CharactersFrom127UpMustComeFromEntries) {
  const std::string rule = "\xc4\xc4\xc4\xc4\xc4\xc4\xc4";  // seven ─
  EXPECT_FALSE(DictionaryIndex({"ab"}).Pack(rule, 0));
  const std::vector<std::string> entries = {"\xc4\xc4\xc4", "\xc4"};
  // Seven bytes as 3 + 3 + 1 are covered in full by the two entries. Left plain, a byte of 127 or
  // more would unpack as a code.
  std::optional<std::string> packed = DictionaryIndex(entries).Pack(rule, 0);
  ASSERT_TRUE(packed);
  for (char c : *packed) EXPECT_TRUE(IsCodeByte(static_cast<uint8_t>(c)));
  EXPECT_EQ(Unpack(*packed, entries), rule);
  EXPECT_FALSE(DictionaryIndex(entries).Pack("\xc4\xc4", 1)) << "a kept prefix is never covered";
}

TEST(ChooseDictionary, EntriesHoldOnlyWhatTheReaderCopiesSafely) {
  std::vector<std::string> lines = Prose();
  // Tabs, tildes and control bytes are repeated here to tempt the chooser into entries that
  // IsEntryByte rejects.
  lines.push_back(std::string("tab\there\ttab\there ~~~~ ~~~~ \x06\x05\x06\x05 col\x10our\x11s"));
  lines.push_back(std::string(40, '\xcd'));
  // The views point into lines, which must not change or go away while texts is in use.
  std::vector<std::string_view> texts(lines.begin(), lines.end());
  std::vector<std::string> entries = ChooseDictionary(texts);
  ASSERT_FALSE(entries.empty());
  EXPECT_LE(entries.size(), static_cast<std::size_t>(DictionaryEntries));
  std::set<std::string> unique(entries.begin(), entries.end());
  EXPECT_EQ(unique.size(), entries.size());
  for (const std::string& e : entries) {
    EXPECT_GE(e.size(), 1u);
    EXPECT_LE(e.size(), MaxEntryLength);
    for (char c : e) EXPECT_TRUE(IsEntryByte(static_cast<uint8_t>(c))) << e;
  }
  EXPECT_EQ(ChooseDictionary(texts), entries) << "the same texts give the same dictionary";
}

TEST(ChooseDictionary, ShrinksProseAndPacksEveryLineBack) {
  std::vector<std::string> lines = Prose();
  std::vector<std::string_view> texts(lines.begin(), lines.end());
  std::vector<std::string> entries = ChooseDictionary(texts);
  DictionaryIndex index(entries);
  std::size_t plain = 0, packed = 0;
  for (const std::string& line : lines) {
    std::optional<std::string> p = index.Pack(line, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(Unpack(*p, entries), line);
    plain += line.size();
    packed += p->size();
  }
  // Compared over all lines together; no single line has to get shorter.
  EXPECT_LT(packed, plain);
}

}  // namespace
}  // namespace tome
