// Parameterized strings expanded without curses say what curses says, on every
// terminal description this machine has.
#include "platform/terminal/capability_expansion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/terminfo_strings.h"

namespace tome {
namespace {

// The parameters the frame passes: rows, columns, counts, colours, shapes.
const std::pair<int, int> Parameters[] = {{0, 0},  {1, 0},   {0, 79},  {7, 8},    {8, 7},
                                          {9, 15}, {15, 16}, {16, 9},  {23, 1},   {79, 24},
                                          {99, 1}, {100, 5}, {231, 0}, {255, 254}};

// Each string is checked against a result written out for parameters 7 and 8, and then against
// curses for the pairs in Parameters.
TEST(ExpandCapability, SaysWhatCursesSaysForEveryOperator) {
  struct Case {
    const char* capability;
    const char* expected;  // with parameters 7 and 8
  };
  // With 7 and 8, %i adds 1 to both and gives 8;9. 7 + 32 = 39 is the apostrophe, and 8 + 10 = 18
  // is 12 in hex. In the colour strings 7 takes the first branch and gives 37m, while 8 falls to
  // the second, which prints 9 and then 8 - 8 = 0, so 90m. A %d on an empty stack prints 0.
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
  };
  for (const Case& c : cases) {
    std::optional<std::string> expanded = ExpandCapability(c.capability, 7, 8);
    // Has to stop the test on failure, since the next check reads the optional.
    ASSERT_TRUE(expanded) << c.capability;
    EXPECT_EQ(*expanded, c.expected) << c.capability;
    for (auto [first, second] : Parameters) {
      EXPECT_EQ(ExpandCapability(c.capability, first, second),
                ExpandByCurses(c.capability, first, second))
          << c.capability << " with " << first << ", " << second;
    }
  }
}

TEST(ExpandCapability, LeavesToCursesWhatItDoesNotDo) {
  // The strings below use string output, stored variables, field widths and flags, or parameters
  // that were not pushed; this one is refused for its length. An empty optional hands the work to
  // curses and does not mean a bad string, so Expand() must still give the full result.
  const std::string longer = std::string(200, 'x') + "%p1%d";
  for (const char* capability :
       {"%p1%s", "%p1%Pa%ga%d", "%p1%02d", "%p1%:-3d", "\x1b[%i%d;%dH", longer.c_str()}) {
    EXPECT_EQ(ExpandCapability(capability, 1, 2), std::nullopt) << capability;
  }
  EXPECT_EQ(Expand(longer, 1), std::string(200, 'x') + "1");
}

// Every terminal description the machine has, and each string the frame
// expands; the expansion must be native for the common terminals.
TEST(ExpandCapability, AgreesWithCursesOnEveryTerminal) {
  std::set<std::string> names;
  for (const char* folder : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    std::error_code error;
    // A folder that is not there sets error and ends the loop instead of throwing, and
    // increment(error) does the same for a failure on the way. The set keeps one copy of a name
    // found in several folders.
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
    bool common = name == "xterm-256color" || name == "linux" || name == "screen" ||
                  name == "tmux-256color" || name == "vt100";
    for (const std::string* capability :
         {&t->cursorAddress, &t->columnAddress, &t->rowAddress, &t->rightBy, &t->leftBy, &t->downBy,
          &t->upBy, &t->insertLines, &t->deleteLines, &t->scrollForwardBy, &t->scrollReverseBy,
          &t->scrollRegion, &t->foreground, &t->background, &t->cursorStyle}) {
      if (capability->empty()) continue;
      for (auto [first, second] : Parameters) {
        std::optional<std::string> expanded = ExpandCapability(*capability, first, second);
        if (!expanded) {
          // Other terminals may leave a string to curses. The break then skips the remaining
          // parameters, as there is no expansion of ours to compare.
          EXPECT_FALSE(common) << name << ": " << *capability;
          break;
        }
        EXPECT_EQ(*expanded, ExpandByCurses(*capability, first, second))
            << name << ": " << *capability << " with " << first << ", " << second;
        ++compared;
      }
    }
  }
  // Keeps the test from passing when nearly every string was skipped.
  EXPECT_GT(compared, 1000u);
}

}  // namespace
}  // namespace tome
