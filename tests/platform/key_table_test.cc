/*
 * Checks the table that turns the bytes of a key into a PC key, from two sides. Lookups through
 * FindKeySequence are compared with lists written out here, so a missing or wrong entry shows; a
 * walk over KeySequences then checks the entries against one another, for a rule that single
 * lookups can't reveal.
 */
#include "platform/terminal/key_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tome {
namespace {

// An extended key has character 0 and is told by its scan code; a plain one such as Backspace, {8,
// 0}, is the other way round.
constexpr KeyEvent Ext(uint8_t scan) {
  return {0, scan};
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) out += c == '\x1b' ? std::string("ESC") : std::string(1, c);
  return out;
}

// What terminals send (xterm, tmux, screen, rxvt, the Linux console) and the PC key.
struct Expected {
  const char* bytes;
  KeyEvent key;
};
// The number after the semicolon is the modifier: 2 Shift, 3 Alt, 5 Ctrl. F1 is 59 alone, 84, 104
// and 94 with them. Literals such as "\x1b" "a" are split because a hex escape takes in every hex
// digit that follows it.
const Expected SentByTerminals[] = {
    {"\x1b[A", Ext(72)},
    {"\x1bOA", Ext(72)},
    {"\x1b[B", Ext(80)},
    {"\x1bOB", Ext(80)},
    {"\x1b[D", Ext(75)},
    {"\x1bOD", Ext(75)},
    {"\x1b[C", Ext(77)},
    {"\x1bOC", Ext(77)},
    {"\x1b[1~", Ext(71)},
    {"\x1b[7~", Ext(71)},
    {"\x1b[H", Ext(71)},
    {"\x1bOH", Ext(71)},
    {"\x1b[4~", Ext(79)},
    {"\x1b[8~", Ext(79)},
    {"\x1b[F", Ext(79)},
    {"\x1bOF", Ext(79)},
    {"\x1b[5~", Ext(73)},
    {"\x1b[6~", Ext(81)},
    {"\x1b[2~", Ext(82)},
    {"\x1b[3~", Ext(83)},
    {"\x1b[Z", Ext(15)},
    {"\x1bOP", Ext(59)},
    {"\x1bOQ", Ext(60)},
    {"\x1bOR", Ext(61)},
    {"\x1bOS", Ext(62)},
    {"\x1b[15~", Ext(63)},
    {"\x1b[17~", Ext(64)},
    {"\x1b[18~", Ext(65)},
    {"\x1b[19~", Ext(66)},
    {"\x1b[20~", Ext(67)},
    {"\x1b[21~", Ext(68)},
    {"\x1b[23~", Ext(133)},
    {"\x1b[24~", Ext(134)},
    {"\x1b[[A", Ext(59)},
    {"\x1b[[E", Ext(63)},
    {"\x1b[11~", Ext(59)},
    {"\x1b[1;2P", Ext(84)},
    {"\x1b[1;2S", Ext(87)},
    {"\x1b[15;2~", Ext(88)},
    {"\x1b[21;2~", Ext(93)},
    {"\x1b[1;5P", Ext(94)},
    {"\x1b[1;5R", Ext(96)},
    {"\x1b[17;5~", Ext(99)},
    {"\x1b[21;5~", Ext(103)},
    {"\x1b[1;3P", Ext(104)},
    {"\x1b[1;3Q", Ext(105)},
    {"\x1b[19;3~", Ext(111)},
    {"\x1b[21;3~", Ext(113)},
    {"\x1b[1;5D", Ext(115)},
    {"\x1b[1;5C", Ext(116)},
    {"\x1b[1;5F", Ext(117)},
    {"\x1b[6;5~", Ext(118)},
    {"\x1b[1;5H", Ext(119)},
    {"\x1b[5;5~", Ext(132)},
    {"\x1bOd", Ext(115)},
    {"\x1bOc", Ext(116)},
    {"\x1b[5^", Ext(132)},
    {"\x1b[1;2A", Ext(72)},
    {"\x1b[6;2~", Ext(81)},
    {"\x1bq", Ext(16)},
    {"\x1bp", Ext(25)},
    {"\x1b"
     "a",
     Ext(30)},
    {"\x1bl", Ext(38)},
    {"\x1bz", Ext(44)},
    {"\x1bm", Ext(50)},
    {"\x1b"
     "1",
     Ext(120)},
    {"\x1b"
     "9",
     Ext(128)},
    {"\x1b"
     "0",
     Ext(129)},
    {"\x7f", {8, 0}},
    {"\x08", {8, 0}},
    {"\x1bOM", {13, 0}},
    {"\x1bOk", {'+', 0}},
};

TEST(KeyTable, FindsThePcKeyOfEverySequenceTerminalsSend) {
  for (const Expected& e : SentByTerminals) {
    std::optional<KeyEvent> key = FindKeySequence(e.bytes);
    // Stops the test here, since the next line dereferences the optional.
    ASSERT_TRUE(key.has_value()) << Printable(e.bytes);
    EXPECT_EQ(*key, e.key) << Printable(e.bytes) << " gave " << int(key->ch) << "/"
                           << int(key->scan);
  }
}

TEST(KeyTable, KnowsNothingOfSequencesThatAreNotKeysOrAreIncomplete) {
  // The unfinished ones must find nothing although longer entries begin with them: ESC[1;5 is the
  // start of ESC[1;5P. Plain characters aren't in the table either.
  for (const char* bytes : {"", "\x1b", "\x1b[", "\x1bO", "\x1b[1;5", "\x1b[99~", "a", "\r"}) {
    EXPECT_FALSE(FindKeySequence(bytes).has_value()) << Printable(bytes);
  }
}

// The decoder takes the first sequence that typed bytes begin with: a sequence
// that begins another would win every time, and the longer one could never arrive.
TEST(KeyTable, NoSequenceBeginsAnotherOrComesTwice) {
  std::set<std::string> seen;
  for (const KeySequence& a : KeySequences()) {
    EXPECT_TRUE(seen.insert(a.bytes).second) << "twice: " << Printable(a.bytes);
    for (const KeySequence& b : KeySequences()) {
      // Sequences of equal length can clash only by being the same, which the set has caught. The
      // outer loop reaches both orders of a pair, so testing the shorter against the longer is
      // enough.
      if (a.bytes.size() < b.bytes.size()) {
        EXPECT_NE(b.bytes.compare(0, a.bytes.size(), a.bytes), 0)
            << Printable(a.bytes) << " begins " << Printable(b.bytes);
      }
    }
  }
}

TEST(KeyTable, EveryAltLetterIsThere) {
  const char* letters = "abcdefghijklmnopqrstuvwxyz";
  // In the order of the alphabet, while the codes run along the keyboard's rows: q to p are 16 to
  // 25, a to l 30 to 38, z to m 44 to 50.
  const uint8_t scans[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  for (int i = 0; i < 26; ++i) {
    // An empty optional is unequal to any key, so a missing letter fails here without being
    // dereferenced.
    EXPECT_EQ(FindKeySequence(std::string("\x1b") + letters[i]), Ext(scans[i])) << letters[i];
  }
}

}  // namespace
}  // namespace tome
