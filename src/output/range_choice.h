// The span question both output commands ask first, and the walk over the
// chosen span that they share.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/short_string.h"

namespace tome {

// Characters of a line's text that the output commands turn into something else.
inline constexpr uint8_t FormFeed = 12;
inline constexpr uint8_t Tilde = 126;

// Asks whole manuscript, section, screen or marked text; sets ChoiceKey,
// PromptKey (27: nothing chosen) and, unless cancelled, RangeFrom and RangeTo.
// The marked block stops following the view, whatever the answer.
void ChooseRange();

// The output text of a line of the span: LeftMargin blanks and the line's text
// with its colour codes. false for a screen-only ("-C-") text line, which is
// left out of every output.
bool OutputLineText(unsigned line, String255& text);

// How a sink took an output line.
enum class LineOutcome { Written, Failed, GivenUp };

// What an output command does with the lines of the span.
class LineSink {
 public:
  // Before each line of the span, left out or not (a page break); false stops the walk.
  virtual bool BeforeLine(unsigned) { return true; }
  // One output line, its text without a line end. GivenUp: Esc came while it waited.
  virtual LineOutcome Line(unsigned line, std::string_view text) = 0;

 protected:
  ~LineSink() = default;
};

// Where the walk looks for Esc: before every line of the span (printing) or
// after every output line (sending); either way at most every 30 ms.
enum class EscLook { BeforeEachLine, AfterEachOutputLine };
enum class SpanEnd { Walked, Cancelled, Failed };

// Walks RangeFrom..RangeTo, handing each output line to the sink, until Esc
// (Cancelled, also for a GivenUp line) or a sink's refusal or failure (Failed).
// The line kinds of the last line read are cleared at the end.
SpanEnd WalkSpan(LineSink& sink, EscLook look);

}  // namespace tome
