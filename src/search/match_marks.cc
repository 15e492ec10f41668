#include "search/match_marks.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "book/book_image.h"
#include "book/line_access.h"
#include "book/page.h"
#include "book/status_rows.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "platform/short_string.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "screen/direct_write.h"
#include "screen/windows.h"
#include "search/pattern.h"
#include "search/text_search.h"
#include "search/upper_line.h"

namespace tome {

namespace {

// Lines counted between two looks for a key.
constexpr int CountSlice = 4096;
// Where the count stands: over the command words, from after the percentage.
constexpr int CountColumn = 14;
constexpr int CountWidth = 40;

// The text the marks show the matches of, upper-cased; a new F text does not change it.
String80 markedText;

// Calls found with where each match of markedText begins in an upper-cased
// line, from 0; matches do not overlap.
template <typename Found>
void ForEachTextMatch(std::string_view text, Found found) {
  for (std::size_t at = text.find(markedText.View()); at != std::string_view::npos;
       at = text.find(markedText.View(), at + markedText.Length())) {
    found(at);
  }
}

int64_t TextMatchesInLines(int first, int last) {
  int64_t n = 0;
  const uint64_t mask = CharacterMask(markedText);
  UpperLineBuffer buffer;
  for (int line = first; (line = FirstCandidateLine(line, last, mask)) <= last; ++line) {
    ForEachTextMatch(UpperLineText(static_cast<unsigned>(line), buffer),
                     [&n](std::size_t) { ++n; });
  }
  return n;
}

int64_t MatchesInLines(int first, int last) {
  if (first > last) return 0;
  return MarkedMatches == MarkKind::Pattern ? CountPatternMatches(first, last)
                                            : TextMatchesInLines(first, last);
}

// Matches of first..last added to n, a slice at a time; false when a key came first.
bool CountInSlices(int first, int last, int64_t& n, uint64_t& nextLook) {
  for (int line = first; line <= last; line += CountSlice) {
    if (KeyArrived(nextLook)) return false;
    n += MatchesInLines(line, std::min(last, line + CountSlice - 1));
  }
  return true;
}

// The leading characters of a text line that the page does not draw.
int HiddenPrefixLength(const String255& text) {
  std::string_view s = text.View();
  if (s.starts_with("-C-")) return 3;
  if (!s.starts_with("[X")) return 0;
  // The page hides up to the line's first "]" and, without one, nothing.
  if (s.size() >= 3 && s[2] == ']') return 3;
  int length = BracketPrefixLength(s);
  return length <= static_cast<int>(s.size()) ? length : 0;
}

}  // namespace

void MarkMatches(MarkKind kind, int line, MatchSpan found) {
  if (kind == MarkKind::Pattern) MarkLastPattern();
  markedText = FindUpper;
  MarkedMatches = kind;
  FoundMatchLine = line;
  FoundMatch = found;
  LineShownHook = PaintMatches;
}

void ForgetMatches() {
  markedText.Clear();
  MarkedMatches = MarkKind::None;
  FoundMatchLine = 0;
  LineShownHook = nullptr;
}

void MatchesInLine(unsigned line, std::vector<MatchSpan>& spans) {
  spans.clear();
  if (MarkedMatches == MarkKind::Pattern) return PatternMatchesInLine(line, spans);
  if (MarkedMatches != MarkKind::Text || markedText.Empty()) return;
  UpperLineBuffer buffer;
  const int length = static_cast<int>(markedText.Length());
  ForEachTextMatch(UpperLineText(line, buffer), [&](std::size_t at) {
    spans.push_back({static_cast<int>(at) + 1, length});
  });
}

// Recolours the cells where the page shows the matched characters; those it
// does not show (left of or past the view, "~") stay as they are.
void PaintMatches(int line, int row) {
  static std::vector<MatchSpan> spans;
  MatchesInLine(static_cast<unsigned>(line), spans);
  if (spans.empty()) return;
  String255 text;
  GetLineText(static_cast<unsigned>(line), text, false);
  const bool cellLine = IsCellLine;
  const int margin = cellLine ? 0 : LeftMargin();
  const int hidden = cellLine ? 0 : HiddenPrefixLength(text);
  const int firstColumn = ColumnOffset > 0 ? 2 : 1;  // column 1 holds "«" then
  const int length = static_cast<int>(text.Length());
  int undrawn = 0;
  auto span = spans.begin();
  for (int p = hidden + 1; p <= length && span != spans.end(); ++p) {
    uint8_t c = text.At(p);
    bool drawn = cellLine || c != '~';
    int column = margin + p - hidden - undrawn - ColumnOffset;
    if (!drawn) {
      ++undrawn;
      continue;
    }
    while (span != spans.end() && span->pos + span->length <= p) ++span;
    if (span == spans.end() || p < span->pos) continue;
    if (column < firstColumn || column > ScreenColumns) continue;
    uint8_t shown = ScreenChar(column, row);
    if (column == ScreenColumns && shown == RightMarker && c != RightMarker) continue;
    bool found = line == FoundMatchLine && span->pos == FoundMatch.pos;
    PutString(column, row, found ? FoundAttr : MatchAttr,
              std::string_view(reinterpret_cast<const char*>(&shown), 1));
  }
}

bool CountMatches(int first, int last) {
  if (MarkedMatches == MarkKind::None) return false;
  first = std::min(first, FoundMatchLine);
  int64_t before = 0;
  int64_t after = 0;
  uint64_t nextLook = 0;
  if (!CountInSlices(first, FoundMatchLine - 1, before, nextLook) ||
      !CountInSlices(FoundMatchLine, last, after, nextLook)) {
    return false;
  }
  ClearLineKinds();
  std::string text =
      " match " + std::to_string(before + 1) + " of " + std::to_string(before + after);
  text.resize(CountWidth, ' ');
  PutString(CountColumn, ScreenRows, StatusAttr, text);
  MatchCountShown = true;
  return true;
}

void ForgetMatchCount() {
  if (!MatchCountShown) return;
  MatchCountShown = false;
  ShowStatusLine();
}

}  // namespace tome
