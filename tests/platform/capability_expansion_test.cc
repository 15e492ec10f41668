// Parameterized strings expanded without curses say what curses' tiparm says:
// for each operator, for strings made of them at random, and on every terminal
// description this machine has.
#include "platform/terminal/capability_expansion.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal/terminfo_strings.h"

namespace tome {
namespace {

// The parameters the frame passes: rows, columns, counts, colours, shapes.
const std::pair<int, int> Parameters[] = {{0, 0},  {1, 0},   {0, 79},  {7, 8},    {8, 7},
                                          {9, 15}, {15, 16}, {16, 9},  {23, 1},   {79, 24},
                                          {99, 1}, {100, 5}, {231, 0}, {255, 254}};

// tiparm's expansion. Its variables outlive a call; ours live for one
// expansion, so those the tests set are cleared first.
std::string Curses(const std::string& capability, int first, int second) {
  tiparm("%{0}%Pa%{0}%PZ%{0}%PB");
  const char* s = tiparm(capability.c_str(), first, second, 0, 0, 0, 0, 0, 0, 0);
  return s == nullptr ? std::string("(null)") : std::string(s);
}

TEST(ExpandCapability, SaysWhatCursesSaysForEveryOperator) {
  struct Case {
    const char* capability;
    const char* expected;  // with parameters 7 and 8
  };
  const Case cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", "\x1b[8;9H"},
      {"\x1b[%p2%d;%p1%dr", "\x1b[8;7r"},
      {"%p1%c%p2%c", "\x07\x08"},
      {"%p1%{32}%+%c", "'"},
      {"%p1%o %p1%x %p2%{10}%+%X", "7 7 12"},
      {"%p1%{3}%-%d %p1%{3}%*%d %p1%{2}%/%d %p1%{4}%m%d", "4 21 3 3"},
      {"%p1%{6}%&%d %p1%{8}%|%d %p1%{5}%^%d %p1%~%d", "6 15 2 -8"},
      {"%p1%p2%<%d%p1%p2%>%d%p1%{7}%=%d", "101"},
      {"%p1%p2%A%d%{0}%p2%O%d%p1%!%d%{0}%!%d", "1101"},
      {"%'a'%p1%+%c", "h"},
      {"%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", "37m"},
      {"%?%p2%{8}%<%t3%p2%d%e%p2%{16}%<%t9%p2%{8}%-%d%e38;5;%p2%d%;m", "90m"},
      {"%?%p1%t%?%p2%{9}%=%tnine%eeight%;%eno%;!", "eight!"},
      {"%?%p1%{7}%=%t%%%e%?%p1%t-%;%;", "%"},
      {"%d%d%p1", "00"},
      {"plain", "plain"},
      // printf's flags, widths and precisions, and what printf makes of a flag out of place.
      {"[%p1%02d|%p1%:-3d|%p2%3.2x|%p1%#o|%p2%#X|%p1% d|%p1%.3d]", "[07|7  | 08|07|0X8| 7|007]"},
      {"[%p1%{8}%-%:-5d|%p1%{8}%-%05d|%{0}%.0d|%{0}%#.0o|%{0}%#x]", "[-1   |-0001||0|0]"},
      {"[%p1%1#d|%p1%.#d|%p1%2.3.4d|%p1%10001d]", "[%1#d|%.0#d|7|7]"},
      // Variables, dynamic and static, and strings: the reader's parameters are numbers.
      {"%p1%Pa%p2%PZ%gZ%ga%d%d%gq%d", "780"},
      {"[%'x'%s|%'x'%4s|%'x'%:-3s|%'x'%l%d]", "[|    |   |0]"},
      // termcap's strings, without %p: two parameters pushed, %i overwriting them.
      {"\x1b[%d;%dH", "\x1b[7;8H"},
      {"\x1b[%i%d;%dH", "\x1b[9;8H"},
      {"%d%i%d", "78"},
      {"%c%c%c", "\x07\x08\x80"},
      {"%+%d", "15"},
      {"%p0%d", "0"},
      // Malformed: an unknown operator is passed over, a constant ends where its digits do.
      {"%z%p1%{-7}%+%dX%", "7}7X"},
      {"%p1%{249}%+%cafter", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandCapability(c.capability, 7, 8), c.expected) << c.capability;
    for (auto [first, second] : Parameters) {
      EXPECT_EQ(ExpandCapability(c.capability, first, second), Curses(c.capability, first, second))
          << c.capability << " with " << first << ", " << second;
    }
  }
}

// Whether tiparm's reading of `s` ends at its end, with no % sequence open.
bool EndsWhole(std::string_view s) {
  std::size_t at = 0;
  while (at < s.size()) {
    if (s[at++] != '%') continue;
    for (bool minus = false; at < s.size(); ++at) {
      char c = s[at];
      if (std::string_view("cdoxXs").find(c) != std::string_view::npos) break;
      if (c == ':') minus = true;
      if ((c == '-' && !minus) ||
          std::string_view(":-.# 0123456789").find(c) == std::string_view::npos) {
        break;
      }
    }
    if (at >= s.size()) return false;
    char op = s[at++];
    if (op == 'p' || op == 'P' || op == 'g') ++at;
    if (op == '\'') at += 2;
    if (op == '{') {
      while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
      ++at;
    }
  }
  return at == s.size();
}

// Strings made of every operator, flag and malformed piece at random. %s and
// %l follow a constant where the string so far ends whole, as tiparm would
// take a parameter before them for a string it is not given.
TEST(ExpandCapability, SaysWhatCursesSaysForStringsMadeAtRandom) {
  const char* pieces[] = {
      "x",      ";",      "%%",  "%d",     "%o",   "%x",      "%X",      "%c",    "%p1",  "%p2",
      "%p3",    "%p0",    "%p",  "%i",     "%{0}", "%{5}",    "%{300}",  "%{12",  "%'a'", "%'a",
      "%+",     "%-",     "%*",  "%/",     "%m",   "%&",      "%|",      "%^",    "%=",   "%>",
      "%<",     "%A",     "%O",  "%!",     "%~",   "%?",      "%t",      "%e",    "%;",   "%Pa",
      "%ga",    "%PB",    "%gB", "%P",     "%g",   "%02d",    "%:-3d",   "%3.2x", "%#x",  "%#o",
      "% d",    "%.0d",   "%-d", "%:-05X", "%1#d", "%.#x",    "%1.2.3d", "%",     "%z",   "%'a'%5s",
      "%'a'%s", "%'a'%l", "%5c", "%:",     "%#",   "%{65}%c",
  };
  std::mt19937 random(20270102);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(1, 10);
  const std::pair<int, int> parameters[] = {{0, 0}, {7, 8}, {255, 1}, {-3, 70000}};
  for (int n = 0; n < 20000; ++n) {
    std::string capability;
    for (int i = length(random); i > 0; --i) {
      std::string_view next = pieces[piece(random)];
      if (next.starts_with("%'a'%") && !EndsWhole(capability)) next = "x";
      capability += next;
    }
    for (auto [first, second] : parameters) {
      ASSERT_EQ(ExpandCapability(capability, first, second), Curses(capability, first, second))
          << capability << " with " << first << ", " << second;
    }
  }
}

TEST(ExpandCapability, BoundsItsOutput) {
  const std::string longer = std::string(200, 'x') + "%p1%d";
  EXPECT_EQ(Expand(longer, 1), std::string(200, 'x') + "1");
  std::string wide;
  for (int i = 0; i < 2; ++i) wide += "%p1%8000d";
  EXPECT_EQ(ExpandCapability(wide, 1, 2).size(), 16000u);
  EXPECT_EQ(ExpandCapability(wide + "%p1%8000d", 1, 2), "");
}

// Every terminal description the machine has, and each string the frame expands.
TEST(ExpandCapability, AgreesWithCursesOnEveryTerminal) {
  std::set<std::string> names;
  for (const char* folder : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_regular_file()) names.insert(it->path().filename().string());
    }
  }
  ASSERT_TRUE(names.contains("xterm-256color"));
  std::size_t compared = 0;
  for (const std::string& name : names) {
    std::optional<TerminfoStrings> t = TerminfoStringsFor(name.c_str());
    if (!t) continue;
    for (const std::string* capability :
         {&t->cursorAddress, &t->columnAddress, &t->rowAddress, &t->rightBy, &t->leftBy, &t->downBy,
          &t->upBy, &t->insertLines, &t->deleteLines, &t->scrollForwardBy, &t->scrollReverseBy,
          &t->scrollRegion, &t->foreground, &t->background, &t->cursorStyle}) {
      if (capability->empty()) continue;
      for (auto [first, second] : Parameters) {
        EXPECT_EQ(ExpandCapability(*capability, first, second), Curses(*capability, first, second))
            << name << ": " << *capability << " with " << first << ", " << second;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 100000u);
}

}  // namespace
}  // namespace tome
