// The built-in description read from its source says what curses says of the
// same entry compiled in a terminfo folder, and needs no folder.
#include "platform/terminal/builtin_terminfo.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/terminal/terminfo_strings.h"
#include "support/temp_folder.h"

namespace tome {
namespace {

// The bytes go to disk at the path curses expects below a terminfo root, so that setupterm can
// load them as it would any installed entry. Its answers are then the reference for each name in
// curses' own name tables.
TEST(BuiltInTerminfo, ReadsEveryCapabilityAsCursesReadsTheEntry) {
  TempFolder folder;
  std::filesystem::path entry = folder.root / BuiltInTerminfoPath;
  std::filesystem::create_directories(entry.parent_path());
  TempFolder::Write(
      entry, std::string(reinterpret_cast<const char*>(BuiltInTerminfoEntry), BuiltInTerminfoSize));
  ScopedEnv terminfo("TERMINFO", folder.root.string());
  // setupterm makes its new terminal the current one. The earlier pointer is kept so that it can
  // be put back once the test's terminal is freed.
  TERMINAL* session = cur_term;
  int error = 0;
  ASSERT_EQ(setupterm(BuiltInTerminalName, STDERR_FILENO, &error), OK);
  for (int i = 0; boolnames[i] != nullptr; ++i) {
    // tigetflag gives 0 for an absent flag and -1 for a name that is no flag, so only a positive
    // answer counts as set.
    EXPECT_EQ(BuiltInFlag(boolnames[i]), tigetflag(boolnames[i]) > 0) << boolnames[i];
  }
  for (int i = 0; numnames[i] != nullptr; ++i) {
    EXPECT_EQ(BuiltInNumber(numnames[i]), tigetnum(numnames[i])) << numnames[i];
  }
  for (int i = 0; strnames[i] != nullptr; ++i) {
    const char* ours = BuiltInString(strnames[i]);
    const char* theirs = tigetstr(strnames[i]);
    // Null means absent or cancelled, and (char*)-1 means no string capability. The built-in
    // lookup has one answer for both, nullptr.
    if (theirs == nullptr || theirs == reinterpret_cast<const char*>(-1)) {
      EXPECT_EQ(ours, nullptr) << strnames[i];
    } else {
      EXPECT_STREQ(ours, theirs) << strnames[i];
    }
  }
  del_curterm(cur_term);
  set_curterm(session);
  EXPECT_FALSE(BuiltInFlag("no-such-capability"));
  EXPECT_EQ(BuiltInNumber("no-such-capability"), -1);
  EXPECT_EQ(BuiltInString("no-such-capability"), nullptr);
}

TEST(BuiltInTerminfo, ServesAsTheSessionsWithNoTerminfoFolder) {
  ScopedEnv terminfo("TERMINFO", "/nonexistent");
  ScopedEnv folders("TERMINFO_DIRS", "/nonexistent");
  ScopedEnv home("HOME", "/nonexistent");
  ASSERT_TRUE(SetUpTerminfo(BuiltInTerminalName));
  EXPECT_EQ(TerminfoString("cup"), "\x1b[%i%p1%d;%p2%dH");
  EXPECT_EQ(TerminfoString("smkx"), "\x1b[?1h\x1b=");
  EXPECT_EQ(TerminfoNumber("colors"), 8);
  // The strings are read while the description is loaded but checked after EndTerminfo, so they
  // must not depend on it.
  TerminfoStrings strings = ReadTerminfoStrings();
  EndTerminfo();
  EXPECT_TRUE(strings.autoMargins && strings.lateWrap);
  // %i adds one to both parameters: 4 and 9, counted from 0, become row 5 and column 10.
  EXPECT_EQ(Expand(strings.cursorAddress, 4, 9), "\x1b[5;10H");
  EXPECT_EQ(strings.scrollReverse, "\x1bM");
}

}  // namespace
}  // namespace tome
