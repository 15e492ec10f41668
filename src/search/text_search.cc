#include "search/text_search.h"

#include <algorithm>

#include "book/book_image.h"
#include "book/line_access.h"
#include "book/page.h"
#include "book/sections.h"
#include "book/status_rows.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "input/prompts.h"
#include "output/output_span.h"
#include "platform/keyboard.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "screen/direct_write.h"
#include "screen/frames.h"
#include "search/match_marks.h"
#include "search/pattern_search.h"
#include "search/search_case.h"
#include "search/upper_line.h"

namespace tome {

namespace {

// Lines between two looks at the keyboard and the progress.
constexpr int KeyTestSpacing = 80;
constexpr std::string_view SearchingText = " Searching (    ) ";
constexpr int PercentColumn = 13;
constexpr int FailurePauseMs = 1500;

enum class ScanOutcome { Found, NotFound, Cancelled };

// Asks for the text and the range; false when the text prompt was left with Esc.
bool AskForSearch() {
  FindString = String80(AskLine("Text to find: ", FindString, String80::MaxLength()));
  RepeatOnEnter = PromptKey != Esc;
  if (PromptKey == Esc) {
    ShowStatusLine();
    return false;
  }
  FindUpper = String80(SearchUpperStr(FindString));
  uint8_t key = AskChoice(
      GlobalSearch ? " <G>lobal or <L>ocal search? G " : " <G>lobal or <L>ocal search? L ",
      "\r\x1bGL");
  if (key == Esc) {
    PromptKey = Esc;
  } else if (key != Enter) {
    GlobalSearch = key == 'G';
  }
  SetNormalAttr();
  ShowStatusLine();
  if (GlobalSearch) {
    RangeFrom = 1;
    RangeTo = LineCount;
  } else {
    RangeFrom = CurrentSectionStart();
    RangeTo = CurrentSectionEnd();
  }
  return true;
}

// Position of FindUpper in the line's upper-cased text, from 1; 0 when absent.
int MatchPosition(unsigned line, UpperLineBuffer& buffer) {
  std::size_t at = UpperLineText(line, buffer).find(FindUpper.View());
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

ScanOutcome Scan(bool repeat, int& matchPos) {
  PrepareUpperLines();
  UpperLineBuffer buffer;
  const uint64_t needleMask = CharacterMask(FindUpper);
  uint64_t nextLook = 0;
  bool firstOfRepeat = repeat;
  while (ScanLine <= RangeTo) {
    if (!firstOfRepeat && ScanLine % KeyTestSpacing == 0) {
      // A repeat may resume before the range of the search it repeats.
      ShowSearchProgress(ScanLine - RangeFrom, RangeTo - RangeFrom + 1);
      if (EscWaiting(nextLook)) return ScanOutcome::Cancelled;
    }
    firstOfRepeat = false;
    // Most lines lack one of the needle's characters and need no closer look;
    // the lines up to the next look at the keyboard are sifted in one go.
    int last = std::min<int>(RangeTo, (ScanLine / KeyTestSpacing + 1) * KeyTestSpacing - 1);
    ScanLine = FindUpper.Empty() ? last + 1 : FirstCandidateLine(ScanLine, last, needleMask);
    if (ScanLine > last) continue;
    matchPos = MatchPosition(static_cast<unsigned>(ScanLine), buffer);
    ++ScanLine;
    if (matchPos > 0) return ScanOutcome::Found;
  }
  return ScanOutcome::NotFound;
}

void ShowMatch(int pos) {
  int line = ScanLine - 1;
  ResumeLine = line + 1;
  MarkMatches(MarkKind::Text, line, {pos, static_cast<int>(FindUpper.Length())});
  ShowFoundLine(line);
}

}  // namespace

void InitSearch() {
  GlobalSearch = true;
  ResumeLine = 1;
  FindString.Clear();
  FindUpper.Clear();
  RepeatOnEnter = false;
  ForgetMatches();
  MatchCountShown = false;
  InitPatternSearch();
}

void ShowSearchProgress(int done, int span) {
  // Rounded half up; in 64 bits, as a large book's lines times 200 need them.
  int percent = done < 0 || span <= 0
                    ? 0
                    : static_cast<int>((200 * int64_t{done} + span) / (2 * int64_t{span}));
  char text[4] = {' ', ' ', ' ', '%'};
  for (int i = 2; i >= 0 && (percent > 0 || i == 2); --i, percent /= 10) {
    text[i] = static_cast<char>('0' + percent % 10);
  }
  PutString(PercentColumn, ScreenRows, PromptAttr, std::string_view(text, 4));
}

void ShowFoundLine(int line) {
  // Row 12, or the middle of a page too short to have it.
  int row = ScreenRows - 1 >= 12 ? 12 : 2 + (ScreenRows - 3) / 2;
  int above = row - 2;
  TopLine = line > above ? line - above : 1;
  ShowPage();
}

void ForgetMatchesShown() {
  if (MarkedMatches == MarkKind::None) return;
  ForgetMatches();
  ShowPage();
}

void SearchBook(bool repeat) {
  PromptKey = 0;
  if (!repeat && !AskForSearch()) return;
  bool found = false;
  if (PromptKey != Esc) {
    PutString(1, ScreenRows, PromptAttr, SearchingText);
    ScanLine = repeat ? ResumeLine : RangeFrom;
    int pos = 0;
    switch (Scan(repeat, pos)) {
      case ScanOutcome::Cancelled:
        ShowStatusLine();
        ShowPage();
        return;
      case ScanOutcome::Found:
        ShowMatch(pos);
        found = true;
        break;
      case ScanOutcome::NotFound:
        ClearBottomRow();
        ShowSearchFailure(repeat);
        PauseMs(FailurePauseMs);
        if (!repeat) ForgetMatchesShown();
        break;
    }
  }
  ClearLineKinds();
  ShowStatusLine();
  if (found) CountMatches(RangeFrom, RangeTo);
}

void ShowSearchFailure(bool repeat) {
  std::string_view message;
  if (repeat) {
    message = GlobalSearch ? "- Repeat (global) search unsuccessful -"
                           : "- Repeat (local) search unsuccessful -";
  } else {
    message = GlobalSearch ? "- Global search unsuccessful -" : "- Local search unsuccessful -";
  }
  CentreString(1, 80, ScreenRows, 14, 0, message);
}

int BracketPrefixLength(std::string_view s) {
  if (!s.starts_with("[X")) return 0;
  int length = static_cast<int>(s.size());
  int k = 3;
  while (k < length && s[k] != ']') ++k;
  return k + 1;
}

void ClearBottomRow() {
  PutString(1, ScreenRows, NormalAttr, RepeatChar(' ', 80));
}

void TextSearchInit() {
  InitSearch();
  ScanLine = 1;
}

}  // namespace tome
