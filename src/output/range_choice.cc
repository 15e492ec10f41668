/*
 * Settles which lines an output command covers, then feeds them one at a time to that command's
 * sink. ChooseRange leaves its answer in the shared RangeFrom and RangeTo, which WalkSpan reads,
 * so it has to run first, and a caller stops when PromptKey is Esc. WalkSpan takes each line's
 * text from OutputLineText and turns the sink's answers into a single end state.
 */
#include "output/range_choice.h"

#include <algorithm>
#include <string_view>

#include "book/book_image.h"
#include "book/line_access.h"
#include "book/sections.h"
#include "book/status_rows.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "input/prompts.h"
#include "output/output_span.h"
#include "platform/console.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "screen/cursor.h"
#include "screen/direct_write.h"

namespace tome {

namespace {

constexpr std::string_view Question =
    " <W>hole manuscript, <S>ection, s<C>reen, or <M>arked text? (or Esc) S ";

}  // namespace

void ChooseRange() {
  MarkFollows = false;
  CursorTo(1, static_cast<uint8_t>(ScreenRows));
  ConsoleAttr = PromptAttr;
  PutString(1, ScreenRows, PromptAttr, RepeatChar(' ', 80));
  uint8_t key = AskChoice(Question,
                          "\r\x1b"
                          "CMSW");
  PromptKey = key == Esc ? Esc : 0;
  if (key == Enter) ChoiceKey = 'S';
  // Comes after Enter has become S, so in a book without sections Enter also means the whole
  // manuscript.
  if (SectionCount() == 0 && ChoiceKey == 'S') ChoiceKey = 'W';
  switch (ChoiceKey) {
    case 'W':
      RangeFrom = 1;
      RangeTo = LineCount;
      break;
    case 'S':
      RangeFrom = CurrentSectionStart();
      RangeTo = CurrentSectionEnd();
      break;
    case 'C':
      RangeFrom = TopLine;
      // With 25 rows and TopLine 10 this gives 10 to 32, 23 lines; a book that ends sooner cuts it
      // short.
      RangeTo = std::min(TopLine + ScreenRows - 3, LineCount);
      break;
    case 'M':
      if (MarkOn) {
        RangeFrom = MarkFirst;
        RangeTo = MarkLast;
      } else {
        ShowStatusLine();
        PressAnyKey("No text has been marked.  Press \"B\" to mark a block");
        // Makes M without a mark count as a cancel; RangeFrom and RangeTo keep their earlier
        // values.
        PromptKey = Esc;
      }
      break;
    default:
      break;
  }
  SetNormalAttr();
  ShowStatusLine();
}

bool OutputLineText(unsigned line, String255& text) {
  String255 s;
  GetLineText(line, s, true);
  // Returns before text is touched, so after false it still holds what the caller had in it.
  if (!IsCellLine && s.View().starts_with("-C-")) return false;
  text.Clear();
  text.Append(' ', LeftMargin());
  text.Append(s.View());
  return true;
}

SpanEnd WalkSpan(LineSink& sink, EscLook look) {
  SpanEnd end = SpanEnd::Walked;
  uint64_t nextLook = 0;
  String255 text;
  for (int n = RangeFrom; n <= RangeTo; ++n) {
    if (look == EscLook::BeforeEachLine && EscWaiting(nextLook)) {
      end = SpanEnd::Cancelled;
      break;
    }
    if (!sink.BeforeLine(n)) {
      end = SpanEnd::Failed;
      break;
    }
    if (!OutputLineText(n, text)) continue;
    LineOutcome outcome = sink.Line(n, text.View());
    // Esc is tested before failure here: a line that failed while Esc was waiting ends the walk as
    // Cancelled, not Failed.
    if (look == EscLook::AfterEachOutputLine &&
        (outcome == LineOutcome::GivenUp || EscWaiting(nextLook))) {
      end = SpanEnd::Cancelled;
      break;
    }
    if (outcome != LineOutcome::Written) {
      end = outcome == LineOutcome::GivenUp ? SpanEnd::Cancelled : SpanEnd::Failed;
      break;
    }
  }
  ClearLineKinds();
  return end;
}

}  // namespace tome
