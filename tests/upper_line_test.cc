// The search's own line decoding must give exactly what the general decoder
// gives, upper-cased, and its sifting must never pass over a line that holds
// the text.
#include "search/upper_line.h"

#include <gtest/gtest.h>

#include "book/book_image.h"
#include "book/line_access.h"
#include "search/search_case.h"
#include "support/reader_run.h"
#include "support/sample_book.h"

namespace tome {
namespace {

const std::vector<std::string> Dictionary = {"the ", "ing",    "Tion",     "x]",
                                             "\x06", "abcdef", "\x82t\x82"};

std::string Packed(const std::string& text) {
  return PackText(text, Dictionary);
}

// Every kind of line the scan meets, for a packed and a plain book.
std::vector<std::string> Lines(bool packed) {
  std::vector<std::string> lines = {
      "",
      "plain words, Mixed Case and {}|~",
      "colour \x06"
      "codes\x05 in \x10"
      "words\x11, \x03"
      "all\x04 six",
      "tab\there\tand\tthere",
      "form\x0c"
      "feed and bytes \x01\x02\x07\x1f",
      "-C-screen only",
      "[Xprog.exe]a program line",
      "high bytes \x80\x82\x87\x90\xa4\xc4\xcd\xfe\xff kept",
      std::string(300, 'w'),
      std::string(250, 'a') + "\tafter the cut",
      EncodeCellLine({{0x1E, 'x', 3}, {0x07, 'y', 2}, {0x70, 9, 4}}, true),
      EncodeCellLine({{0x07, 'c', 200}, {0x07, 'd', 100}}, false),
  };
  if (packed) {
    std::string longRun = std::string(60, 'y');
    for (int i = 0; i < 40; ++i) longRun += "abcdef";
    for (const std::string& text :
         {std::string("the thing of the nation"), std::string("an \x82t\x82 of the \x90T\x90"),
          std::string("words ending in x] and the end"), longRun}) {
      lines.push_back(Packed(text));
      lines.push_back("\x01" + text);  // stored plain in a packed book
    }
    lines.push_back(Packed(std::string(40, 'z') + "the "));
  }
  return lines;
}

// Loads a book and readies the search. PrepareUpperLines comes after Start, since it works on the
// book that is then loaded.
struct Loaded {
  ReaderRun run;
  explicit Loaded(const BookLayout& b) : run(b) {
    run.Start();
    PrepareUpperLines();
  }
};

BookLayout Book(bool packed) {
  BookLayout b;
  b.packed = packed;
  if (packed) b.dictionary = Dictionary;
  b.lines = Lines(packed);
  return b;
}

std::string Expected(unsigned line) {
  String255 s;
  GetLineText(line, s, false);
  return std::string(SearchUpperStr(s).View());
}

TEST(UpperLineText, IsTheUpperCasedPlainText) {
  for (bool packed : {false, true}) {
    Loaded book(Book(packed));
    UpperLineBuffer buffer;
    // Runs from 0 to LineCount + 1, so that both decoders must also agree just outside the book.
    for (unsigned n = 0; n <= static_cast<unsigned>(LineCount) + 1; ++n) {
      EXPECT_EQ(std::string(UpperLineText(n, buffer)), Expected(n))
          << (packed ? "packed" : "plain") << " line " << n;
    }
  }
}

TEST(UpperLineText, ALineRunningToTheStoresEndEndsThere) {
  BookLayout b;
  b.lines = {"first", "second"};
  Loaded book(b);
  std::memcpy(&FirstTextStore[StoreSize - 4], "tail", 4);
  BookHeader[LineIndexOffset(1)] = static_cast<uint8_t>((StoreSize - 4) & 0xFF);
  BookHeader[LineIndexOffset(1) + 1] = static_cast<uint8_t>((StoreSize - 4) >> 8);
  BookHeader[LineIndexOffset(2)] = 0xFF;  // line 2 starts past the store
  BookHeader[LineIndexOffset(2) + 1] = 0xFF;
  UpperLineBuffer buffer;
  EXPECT_EQ(std::string(UpperLineText(1, buffer)), "TAIL");
  EXPECT_EQ(Expected(1), "TAIL");
  EXPECT_EQ(std::string(UpperLineText(2, buffer)), "");
  EXPECT_EQ(Expected(2), "");
  EXPECT_EQ(FirstCandidateLine(1, 2, CharacterMask("TAIL")), 1);
}

TEST(FirstCandidateLine, NeverPassesOverALineThatHoldsTheText) {
  for (bool packed : {false, true}) {
    Loaded book(Book(packed));
    for (int n = 1; n <= LineCount; ++n) {
      std::string text = Expected(static_cast<unsigned>(n));
      // Any piece of the line's text: here its first and last few characters.
      for (const std::string& piece :
           {text.substr(0, 3), text.substr(text.size() > 3 ? text.size() - 3 : 0)}) {
        if (piece.empty()) continue;
        // The sifting may stop early at a line that lacks the text, but never late, so any answer
        // up to n is right. The single-line range below leaves n as the only right answer.
        EXPECT_LE(FirstCandidateLine(1, LineCount, CharacterMask(piece)), n)
            << (packed ? "packed" : "plain") << " line " << n << ", " << piece;
        EXPECT_EQ(FirstCandidateLine(n, n, CharacterMask(piece)), n);
      }
    }
  }
}

TEST(FirstCandidateLine, PassesOverLinesThatLackACharacter) {
  BookLayout b;
  b.lines = {"no such letters", "nor here", "a quiz", "last"};
  Loaded book(b);
  EXPECT_EQ(FirstCandidateLine(1, 4, CharacterMask("QUIZ")), 3);
  EXPECT_EQ(FirstCandidateLine(4, 4, CharacterMask("QUIZ")), 5) << "none: one past the end";
  EXPECT_EQ(FirstCandidateLine(1, 9, CharacterMask("JJ")), 10)
      << "lines past the book hold nothing";
}

TEST(FirstCandidateLine, PassesOverLinesWithNoneOfAClass) {
  BookLayout b;
  b.lines = {"no digit", "one 7 here", "a quiz", "q and 12", "last"};
  Loaded book(b);
  LineNeeds digit{.any = {CharacterMask("0123456789")}, .anyCount = 1};
  EXPECT_EQ(FirstCandidateLine(1, 5, digit), 2);
  EXPECT_EQ(FirstCandidateLine(3, 5, digit), 4);
  LineNeeds both = digit;
  both.all = CharacterMask("Q");
  EXPECT_EQ(FirstCandidateLine(1, 5, both), 4) << "and every character of all";
  both.any[both.anyCount++] = CharacterMask("XYZ");
  EXPECT_EQ(FirstCandidateLine(1, 5, both), 6) << "and some of each class";
}

// On a long book of lines of every length, packed, for many texts of rare and
// common letters: the first line FirstCandidateLine gives from each line on is
// the first whose own characters hold all of the text's.
TEST(FirstCandidateLine, GivesTheFirstLineWithEveryCharacterOfTheText) {
  const char* words[] = {"the",  "quick", "brown",     "fox", "jumps", "over", "a",
                         "lazy", "dog",   "\x82t\x82", "zz",  "x]",    "\t",   "\x06bold\x05"};
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  BookLayout b;
  b.packed = true;
  b.dictionary = Dictionary;
  for (int i = 0; i < 2400; ++i) {
    std::string line;
    for (int n = next() % 16; n > 0; --n) line += std::string(words[next() % 14]) + " ";
    b.lines.push_back(next() % 50 == 0 ? "\x01" + line : Packed(line));
  }
  Loaded book(b);
  std::vector<std::string> texts;
  for (int n = 1; n <= LineCount; ++n) texts.push_back(Expected(static_cast<unsigned>(n)));
  for (const char* needle : {"Q", "ZZ", "JUMPS", "X]", "\x90T", "LAZY DOG", "E", "BOLD Q"}) {
    const uint64_t mask = CharacterMask(needle);
    int expected = LineCount + 1;
    for (int from = LineCount; from >= 1; --from) {
      if ((CharacterMask(texts[from - 1]) & mask) == mask) expected = from;
      // Lines stored plain are always looked at closely.
      if (b.lines[from - 1][0] == '\x01') expected = from;
      ASSERT_EQ(FirstCandidateLine(from, LineCount, mask), expected) << needle << " from " << from;
    }
  }
}

// An index whose lines do not lie one after another in their store, as a
// consistent image may have them: the sifting reads them line by line then.
TEST(FirstCandidateLine, FindsLinesTheIndexKeepsOutOfStoreOrder) {
  auto setIndex = [](int line, unsigned pos) {
    BookHeader[LineIndexOffset(line)] = static_cast<uint8_t>(pos & 0xFF);
    BookHeader[LineIndexOffset(line) + 1] = static_cast<uint8_t>(pos >> 8);
  };
  BookLayout b;
  b.lines = {"first", "apple", "quiz", "last one"};
  for (int swapped : {0, 1}) {
    Loaded book(b);
    unsigned second = LineIndex(2);
    unsigned third = LineIndex(3);
    if (swapped) {
      setIndex(2, third);  // line 2 is "quiz", line 3 "apple"
      setIndex(3, second);
    } else {
      setIndex(2, second + 1);  // line 2 is "pple", one byte of the store left out
    }
    EXPECT_EQ(FirstCandidateLine(1, 4, CharacterMask("QUIZ")), swapped ? 2 : 3) << swapped;
    EXPECT_EQ(FirstCandidateLine(1, 4, CharacterMask("APPLE")), swapped ? 3 : 5) << swapped;
    EXPECT_EQ(FirstCandidateLine(1, 4, CharacterMask("LAST")), 4) << swapped;
  }
}

}  // namespace
}  // namespace tome
