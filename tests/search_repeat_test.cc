// Repeating a search, and what the user sees and can do while a scan runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "book/view_state.h"
#include "input/keys.h"
#include "output/output_span.h"
#include "platform/keyboard.h"
#include "search/text_search.h"
#include "search_run.h"

namespace tome {
namespace {

const KeyEvent Enter = Key(13);
const KeyEvent Esc = Key(27);
const KeyEvent CtrlL = Key(12);

// Cuts spaces off both ends; a row of nothing but spaces gives an empty string, and the early
// return keeps npos out of substr.
std::string Trimmed(const std::string& s) {
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// "key" twice in line 3 and once in lines 7, 12 and 30; sections 1..9 and 10..40.
BookLayout KeyBook() {
  BookLayout b =
      NumberedBook(40, {{3, "key and key"}, {7, "key 7"}, {12, "key 12"}, {30, "key 30"}});
  b.sectionStarts = {1, 10};
  return b;
}

TEST(RepeatSearch, KeySequences) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;
    int found;  // the line of the last match, 0 for none
    bool repeatOnEnter;
    // Compared with the row shown at the last pause for a failure message; it stays empty in cases
    // where no search fails.
    std::string lastFailure = "";
  };
  const std::vector<Case> cases = {
      {"F finds the first line", Find("key"), 3, true},
      {"Enter repeats, and again, until nothing is left",
       Find("key") + std::vector{Enter, Enter, Enter, Enter}, 30, true,
       "- Repeat (global) search unsuccessful -"},
      {"after another key Enter does nothing", Find("key") + std::vector{Key('z'), Enter}, 3,
       false},
      {"an extended key reading as Enter ends it too", Find("key") + std::vector{Ext(13), Enter}, 3,
       false},
      {"R repeats and Enter after it does not", Find("key") + std::vector{Key('r'), Enter}, 7,
       false},
      {"Ctrl+L repeats", Find("key") + std::vector{CtrlL, CtrlL}, 12, false},
      {"Esc at the text prompt: Enter does nothing", {Key('f'), Esc, Enter}, 0, false},
      {"Esc at the text prompt after a search", Find("key") + std::vector{Key('f'), Esc, Enter}, 3,
       false},
      {"R and Ctrl+L without a text do nothing", {Key('r'), CtrlL}, 0, false},
      {"Esc at the question keeps the new text for Enter, from after the last match",
       Find("key") +
           std::vector{Key('f'), Key('l'), Key('i'), Key('n'), Key('e'), Enter, Esc, Enter},
       4, true},
      {"a failed and a cancelled search leave the resume line",
       Find("key") + Find("nowhere") +
           std::vector{Key('f'), Key('k'), Key('e'), Key('y'), Enter, Esc, Enter},
       7, true, "- Global search unsuccessful -"},
      {"F10 leaves Enter repeating", Find("key") + std::vector{Ext(scan::F10), Enter}, 7, true},
      {"a key no field can take is no key here: Enter still repeats",
       Find("key") + std::vector{UntypeableKey, Enter}, 7, true},
      {"Up ends the text prompt and the search goes on",
       {Key('f'), Key('k'), Key('e'), Key('y'), Ext(scan::Up), Enter},
       3,
       true},
      {"a local repeat stops at the section's end",
       Find("key", 'l') + std::vector{Key('r'), Key('r')}, 7, false,
       "- Repeat (local) search unsuccessful -"},
      {"Enter after a failed search repeats it", Find("nowhere") + std::vector{Enter}, 0, true,
       "- Repeat (global) search unsuccessful -"},
  };
  for (const Case& c : cases) {
    SearchRun s(KeyBook());
    s.Keys(c.keys);
    EXPECT_EQ(s.Run(), -1) << c.what;
    EXPECT_EQ(FoundLine(), c.found) << c.what;
    EXPECT_EQ(RepeatOnEnter, c.repeatOnEnter) << c.what;
    // The row is kept after the run has gone on, so a failure can still be checked when a later
    // repeat succeeded.
    EXPECT_EQ(Trimmed(s.watch.pausedRow), c.lastFailure) << c.what;
  }
}

// Keys queued after this reach the reader only when it waits for a key again,
// not while a scan looks for keys typed ahead.
void WaitForTheReader(SearchRun& s) {
  // The step does nothing itself; its place in the script holds back the keys behind it.
  s.Then([] {});
}

std::vector<std::string> ProgressShown(const WatchingBackend& w) {
  std::vector<std::string> shown;
  for (const auto& p : w.presented) {
    // Other screens are presented as well, so only those with the progress text count. 18
    // characters take in the text up to the space after the closing bracket.
    if (p.bottomRow.starts_with(" Searching (")) shown.push_back(p.bottomRow.substr(0, 18));
  }
  return shown;
}

TEST(SearchProgress, ShareOfTheRangeRoundedHalfUp) {
  SearchRun s(NumberedBook(200));
  s.Keys(Find("nowhere"));
  EXPECT_EQ(s.Run(), -1);
  std::vector<std::string> shown = ProgressShown(s.watch);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), " Searching ( 40%) ") << "line 80: 79 of 200 lines, 39.5%";
}

TEST(SearchProgress, ShownAtMostEvery30Milliseconds) {
  SearchRun s(NumberedBook(3000));
  // Time moves in steps of 7 ms, which do not divide 30, so a limit that let an update through
  // after 28 ms would be caught.
  s.watch.msPerClockRead = 7;
  s.Keys(Find("nowhere"));
  EXPECT_EQ(s.Run(), -1);
  std::vector<uint64_t> times;
  for (const auto& p : s.watch.presented) {
    if (p.bottomRow.starts_with(" Searching (")) times.push_back(p.at);
  }
  // With fewer than two updates the loop below would compare nothing and pass.
  ASSERT_GT(times.size(), 1u);
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 30u);
}

TEST(SearchProgress, ARepeatResumingBeforeItsRangeShowsZero) {
  BookLayout b = NumberedBook(400, {{2, "needle"}});
  b.sectionStarts = {1, 300};
  SearchRun s(b);
  // The failed local search sets the range to 300..400; the repeat resumes at line 3.
  s.Keys(Find("needle") + std::vector{Ext(scan::End)} + Find("nowhere", 'l'));
  // Without this the r would be typed ahead, and the scan for "nowhere" would take it and lose it.
  WaitForTheReader(s);
  s.Keys({Key('r')});
  EXPECT_EQ(s.Run(), -1);
  // The repeat keeps the range of the failed search although it starts far before it. Lines before
  // 300 would give a negative share, and 0% has to be shown for them.
  EXPECT_EQ(RangeFrom, 300);
  std::vector<std::string> shown = ProgressShown(s.watch);
  EXPECT_NE(std::find(shown.begin(), shown.end(), " Searching (  0%) "), shown.end());
}

TEST(SearchWhileScanning, EscStopsTheScanAndLeavesEverything) {
  SearchRun s(NumberedBook(1000, {{900, "needle"}}));
  s.Keys({Ext(scan::PgDn)});
  int top = 0;
  s.Then([&] { top = TopLine; });
  s.Keys(Find("needle") + std::vector{Esc});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(FoundLine(), 0);
  EXPECT_EQ(TopLine, top);
  // Eight characters are "line ", a number of two digits and a space, so the number must match in
  // full.
  EXPECT_EQ(s.run.RowText(2).substr(0, 8), "line " + std::to_string(top) + " ");
  EXPECT_EQ(s.watch.pausedMs, 0) << "no failure message";
  // A stopped scan still leaves its text ready, so Enter would search for it again.
  EXPECT_TRUE(RepeatOnEnter);
  EXPECT_EQ(s.run.RowText(25).substr(0, 4), " L: ");
}

TEST(SearchWhileScanning, OtherKeysAreTakenAndLost) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> during;
    int found;
  };
  // A q that outlived the scan would quit the reader and change what Run returns. The last case
  // shows that the scan goes on reading after a lost key and does not look at the first one alone.
  const std::vector<Case> cases = {
      {"a letter is lost and the scan goes on", {Key('q')}, 900},
      {"an arrow is lost too", {Ext(scan::Down)}, 900},
      {"Esc after a letter still stops it", {Key('z'), Esc}, 0},
  };
  for (const Case& c : cases) {
    SearchRun s(NumberedBook(1000, {{900, "needle"}}));
    s.watch.msPerClockRead = 10;
    s.Keys(Find("needle") + c.during);
    EXPECT_EQ(s.Run(), -1) << c.what << ": q never reached the command loop";
    EXPECT_EQ(FoundLine(), c.found) << c.what;
  }
}

TEST(SearchWhileScanning, ARepeatDoesNotLookAtTheKeysBeforeItsFirstLine) {
  SearchRun s(NumberedBook(1000, {{79, "needle"}, {100, "needle"}}));
  s.Keys(Find("needle") + std::vector{Key('r'), Esc});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(FoundLine(), 100) << "line 80 is the repeat's first line";
  EXPECT_EQ(s.run.RowText(25).substr(0, 17), "  Quit? (Y/N) Y  ") << "Esc went to the loop";
}

}  // namespace
}  // namespace tome
