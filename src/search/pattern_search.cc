/*
 * Asks for a pattern, compiles it and walks the book from the page in slices, until a line
 * matches, Esc stops it or the book ends. A new search and a repeat share one run; they differ in
 * the line it starts at and in what a failure does to the matches shown. The typed pattern, its
 * direction and the last matched line outlive each call, and a repeat builds on them.
 */
#include "search/pattern_search.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "book/line_access.h"
#include "book/page.h"
#include "book/status_rows.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "input/prompts.h"
#include "platform/keyboard.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "screen/direct_write.h"
#include "screen/frames.h"
#include "search/match_marks.h"
#include "search/pattern.h"
#include "search/pattern_text.h"
#include "search/text_search.h"
#include "search/upper_line.h"

namespace tome {

namespace {

// Lines scanned between two looks at the keyboard and the progress.
constexpr int ScanSlice = 4096;
constexpr int FailurePauseMs = 1500;

enum class Outcome { Found, NotFound, Cancelled };

// The line a search in that direction starts at: past the last match while
// the page shows it, else the page's first line (forward) or last (back).
int StartLine(bool forward, bool repeat) {
  bool onPage = PatternMatchLine >= TopLine && PatternMatchLine <= LastVisibleLine();
  if (repeat && onPage) return forward ? PatternMatchLine + 1 : PatternMatchLine - 1;
  return forward ? TopLine : LastVisibleLine();
}

Outcome Scan(bool forward, int start, int& found) {
  PrepareUpperLines();
  PreparePatternText();
  uint64_t nextLook = 0;
  // Keys typed ahead of a short search are not looked at, nor taken.
  auto stopped = [&](int done, int span) {
    if (done == 0) return false;
    ShowSearchProgress(done, span);
    return EscWaiting(nextLook);
  };
  if (forward) {
    for (int line = std::max(start, 1); line <= LineCount; line += ScanSlice) {
      if (stopped(line - start, LineCount - start + 1)) return Outcome::Cancelled;
      found = FirstPatternLine(line, std::min(LineCount, line + ScanSlice - 1));
      if (found) return Outcome::Found;
    }
  } else {
    for (int line = std::min(start, LineCount); line >= 1; line -= ScanSlice) {
      if (stopped(start - line, start)) return Outcome::Cancelled;
      found = LastPatternLine(std::max(1, line - ScanSlice + 1), line);
      if (found) return Outcome::Found;
    }
  }
  return Outcome::NotFound;
}

void ShowFailure(bool forward) {
  ClearBottomRow();
  CentreString(1, 80, ScreenRows, 14, 0,
               forward ? "- Pattern search forward unsuccessful -"
                       : "- Pattern search backward unsuccessful -");
  PauseMs(FailurePauseMs);
}

void ShowPatternMatch(int line) {
  PatternMatchLine = line;
  // Must come before PatternMatchesInLine, which reads the marked pattern and not the one just
  // compiled.
  MarkLastPattern();
  std::vector<MatchSpan> spans;
  PatternMatchesInLine(static_cast<unsigned>(line), spans);
  // A pattern such as "x*" can match a line with empty matches alone, which give no span; 0, 0
  // stands for that, as real positions count from 1.
  MarkMatches(MarkKind::Pattern, line, spans.empty() ? MatchSpan{0, 0} : spans.front());
  ShowFoundLine(line);
}

void RunPatternSearch(bool forward, bool repeat) {
  PutString(1, ScreenRows, PromptAttr, " Searching (    ) ");
  int found = 0;
  switch (Scan(forward, StartLine(forward, repeat), found)) {
    case Outcome::Cancelled:
      ShowStatusLine();
      ShowPage();
      return;
    case Outcome::Found:
      ShowPatternMatch(found);
      break;
    case Outcome::NotFound:
      ShowFailure(forward);
      if (!repeat) ForgetMatchesShown();
      break;
  }
  ClearLineKinds();
  ShowStatusLine();
  if (found) CountMatches(1, LineCount);
}

}  // namespace

void InitPatternSearch() {
  PatternString.Clear();
  PatternForward = true;
  PatternMatchLine = 0;
  ForgetPattern();
}

namespace {

void PatternSearch(bool forward) {
  String255 typed = AskLine(forward ? "Pattern to find: " : "Pattern to find back: ", PatternString,
                            String255::MaxLength());
  if (PromptKey == Esc) return;
  PatternString = typed;
  PatternForward = forward;
  if (PatternString.Empty()) {
    ShowFailure(forward);
    ShowStatusLine();
    return;
  }
  std::string error = CompilePattern(PatternString.View());
  if (!error.empty()) {
    PressAnyKey("Bad pattern: " + error);
    return;
  }
  // The old line belongs to an earlier pattern; with 0, a repeat after a cancelled search starts
  // from the page.
  PatternMatchLine = 0;
  RunPatternSearch(forward, false);
}

void RepeatPatternSearch(bool reverse) {
  if (!HasPattern()) return;
  // Reversing a backward search gives forward. PatternForward itself stays, so U pressed twice
  // goes the same way twice.
  RunPatternSearch(PatternForward != reverse, true);
}

}  // namespace

void FindPatternForward() {
  PatternSearch(true);
}

void FindPatternBack() {
  PatternSearch(false);
}

void RepeatPattern() {
  RepeatPatternSearch(false);
}

void RepeatPatternOtherWay() {
  RepeatPatternSearch(true);
}

}  // namespace tome
