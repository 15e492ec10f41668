#include "book/sections.h"

#include <algorithm>
#include <string_view>

#include "book/book_image.h"
#include "book/line_access.h"
#include "book/view_state.h"
#include "format/layout.h"
#include "platform/short_string.h"

namespace tome {

int SectionHolding(int line) {
  // The last section that starts at or before the line, found by halving:
  // a large book has sections by the hundred thousand.
  int low = 1, high = SectionCount();
  if (high == 0) return 0;
  while (low < high) {
    int mid = low + (high - low + 1) / 2;
    if (SectionStarts(mid) <= line) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

int CurrentSectionStart() {
  int s = SectionCount();
  if (IsLargeBook()) {
    CurrentSection = SectionHolding(TopLine);
    return s > 0 ? SectionStarts(CurrentSection) : 1;
  }
  if (s > 0 && TopLine < SectionStarts(1)) {
    CurrentSection = 1;
    return SectionStarts(1);
  }
  CurrentSection = s;
  for (int i = 1; i <= s - 1; ++i) {
    if (SectionStarts(i) <= TopLine && TopLine < SectionStarts(i + 1)) {
      CurrentSection = i;
      return SectionStarts(i);
    }
  }
  return s > 0 ? SectionStarts(s) : 1;
}

int CurrentSectionEnd() {
  int s = SectionCount();
  if (IsLargeBook()) {
    int section = SectionHolding(TopLine);
    return section < s ? SectionStarts(section + 1) - 1 : LineCount;
  }
  if (s > 0 && TopLine < SectionStarts(1)) return s > 1 ? SectionStarts(2) - 1 : LineCount;
  for (int i = 1; i <= s - 1; ++i) {
    if (SectionStarts(i + 1) > TopLine) return SectionStarts(i + 1) - 1;
  }
  return LineCount;
}

namespace {

// The characters a line shows on the page, without what the page hides: a
// screen-only line's "-C-", a program line's part up to its "]", page marks.
std::string ShownText(unsigned line) {
  String255 s;
  GetLineText(line, s, false);
  std::string_view text = s.View();
  if (!IsCellLine && text.starts_with("-C-")) {
    text.remove_prefix(3);
  } else if (!IsCellLine && text.starts_with("[X")) {
    if (std::size_t end = text.find(']', 2); end != std::string_view::npos)
      text.remove_prefix(end + 1);
  }
  std::string shown;
  for (char c : text) {
    if (IsCellLine || c != '~') shown.push_back(c == '\f' ? ' ' : c);
  }
  return shown;
}

std::string Trimmed(std::string s) {
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

std::string SectionHeading(int section) {
  int last = section < SectionCount() ? SectionStarts(section + 1) - 1 : LineCount;
  // The top row reads a line between a command's own readings: line access is
  // left as the command had it.
  bool esc = EscCellLine, nul = NulCellLine, cell = IsCellLine, unpacked = UnpackedLine;
  std::string name;
  for (int line = SectionStarts(section); line <= last && name.empty(); ++line)
    name = Trimmed(ShownText(static_cast<unsigned>(line)));
  EscCellLine = esc, NulCellLine = nul, IsCellLine = cell, UnpackedLine = unpacked;
  constexpr std::size_t capacity = header::MenuTextCapacity;
  if (name.size() <= capacity) return name;
  // Cut as tomec cuts a long heading for the menu.
  std::size_t keep = capacity - 3;
  std::size_t blank = name.rfind(' ', keep);
  if (blank != std::string::npos && blank >= keep / 2) keep = blank;
  return Trimmed(name.substr(0, keep)) + "...";
}

}  // namespace tome
