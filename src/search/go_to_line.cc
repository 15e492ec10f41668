/*
 * Turns a typed line number or percentage into a line of the book and moves the page there.
 * LineForAnswer does the parsing and range checks without touching the view, so a refused answer
 * leaves TopLine as it was.
 */
#include "search/go_to_line.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "book/line_access.h"
#include "book/page.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "input/prompts.h"
#include "screen/adapter.h"

namespace tome {

namespace {

// Digits with at most one decimal point; false for anything else.
bool ReadNumber(std::string_view s, double& value) {
  if (s.empty() || s == ".") return false;
  value = 0;
  double scale = 0;
  for (char c : s) {
    // A scale of 0 means no point seen yet, so a second point fails both tests and is refused.
    // "12.5" reaches 12, then adds 5 * 0.1.
    if (c == '.' && scale == 0) {
      scale = 1;
    } else if (c >= '0' && c <= '9') {
      if (scale > 0) {
        scale /= 10;
        value += (c - '0') * scale;
      } else {
        value = value * 10 + (c - '0');
      }
    } else {
      return false;
    }
  }
  return true;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<int> LineForAnswer(std::string_view answer) {
  answer = Trimmed(answer);
  bool percent = answer.ends_with('%');
  if (percent) answer = Trimmed(answer.substr(0, answer.size() - 1));
  double value;
  if (!ReadNumber(answer, value) || LineCount < 1) return std::nullopt;
  if (percent) {
    if (value > 100) return std::nullopt;
    return std::max(1, static_cast<int>(std::lround(value * LineCount / 100)));
  }
  // The range is checked while value is still a double, so a very long number cannot overflow the
  // int.
  if (answer.find('.') != std::string_view::npos || value < 1 || value > LineCount) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

void GoToLineOrPercent() {
  String255 answer = AskLine("Go to line or %: ", "");
  if (PromptKey == Esc) return;
  std::optional<int> line = LineForAnswer(answer.View());
  if (!line) {
    PressAnyKey("No line " + std::string(Trimmed(answer.View())) + " in this book: lines 1 to " +
                std::to_string(LineCount) + ", or 0% to 100%");
    return;
  }
  // As End does, the last page is full.
  int lastTop = std::max(1, LineCount - (ScreenRows - 3));
  // With 25 rows and 1000 lines lastTop is 978, so asking for 990 puts 978 at the top.
  TopLine = std::min(*line, lastTop);
  ExtendMark();
  ShowPage();
}

}  // namespace tome
