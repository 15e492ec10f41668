/*
 * Splits a leading fenced block off a document and turns it into keys with values. ReadFrontMatter
 * first collects lines up to the closing fence, then walks them again, adding an entry for a key
 * line and a value to the newest entry for a "- " line. Scalar and InlineList work out the value
 * text. A line that fits neither form draws a warning and reading goes on.
 */
#include "tomec/front_matter.h"

#include "tomec/markup.h"

namespace tome {

namespace {

// The carriage return goes only from the end, so CRLF files read like LF ones. The result points
// into the caller's text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A plain, single- or double-quoted scalar; a comment after a plain one is dropped.
std::string Scalar(std::string_view s) {
  s = Trim(s);
  if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') {
    std::string out;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
      out += s[i];
      // A doubled quote stands for one: 'it''s' gives it's.
      if (s[i] == '\'' && s[i + 1] == '\'') ++i;
    }
    return out;
  }
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
    std::string out;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
      if (s[i] == '\\' && i + 2 < s.size()) ++i;
      out += s[i];
    }
    return out;
  }
  // The blank before '#' is required, so "C# notes" stays whole; with no comment, npos keeps the
  // full text.
  std::size_t comment = s.find(" #");
  return std::string(Trim(s.substr(0, comment)));
}

std::vector<std::string> InlineList(std::string_view s) {
  std::vector<std::string> items;
  s = Trim(s.substr(1, s.size() - 2));
  while (!s.empty()) {
    std::size_t end;
    if (s.front() == '"' || s.front() == '\'') {
      // The comma is looked for from the closing quote on, so ["a, b", c] gives two items, not
      // three.
      end = s.find(s.front(), 1);
      if (end != std::string_view::npos) end = s.find(',', end);
    } else {
      end = s.find(',');
    }
    items.push_back(Scalar(s.substr(0, end)));
    s = end == std::string_view::npos ? std::string_view() : Trim(s.substr(end + 1));
  }
  return items;
}

bool IsFence(std::string_view line, bool closing) {
  line = Trim(line);
  return line == "---" || (closing && line == "...");
}

}  // namespace

FrontMatter ReadFrontMatter(std::string_view document, Diagnostics& diags) {
  std::vector<std::string_view> lines;
  bool closed = false;
  while (!document.empty() && !closed) {
    std::size_t end = document.find('\n');
    lines.push_back(document.substr(0, end));
    document.remove_prefix(end == std::string_view::npos ? document.size() : end + 1);
    if (lines.size() == 1 && !IsFence(lines[0], false)) return {};
    // The size test keeps the opening fence from closing the block itself.
    closed = lines.size() > 1 && IsFence(lines.back(), true);
  }
  if (!closed) return {};

  FrontMatter fm;
  fm.lines = static_cast<int>(lines.size());
  bool listOpen = false;  // the last key had no value on its own line
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    int number = static_cast<int>(i) + 1;
    std::string_view line = lines[i];
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == '#') continue;
    // Items are tested on the trimmed text and so may be indented; keys, tested on the raw line
    // below, may not.
    if (t.front() == '-' && (t.size() == 1 || t[1] == ' ')) {
      if (!listOpen) {
        AddWarning(diags, number, 0, "this front matter line belongs to no key; it is left out");
      } else {
        // listOpen is set only where an entry is then pushed, so back() exists here.
        fm.entries.back().values.push_back({Utf32(Scalar(t.substr(1))), number});
      }
      continue;
    }
    std::size_t colon = line.find(':');
    if (line.front() == ' ' || line.front() == '\t' || colon == std::string_view::npos) {
      AddWarning(diags, number, 0, "front matter line not understood; it is left out");
      continue;
    }
    FrontMatterEntry e{std::string(Trim(line.substr(0, colon))), number, {}};
    std::string_view value = Trim(line.substr(colon + 1));
    listOpen = value.empty();
    if (value.size() >= 2 && value.front() == '[' && value.back() == ']') {
      for (const std::string& item : InlineList(value)) e.values.push_back({Utf32(item), number});
    } else if (!value.empty()) {
      e.values.push_back({Utf32(Scalar(value)), number});
    }
    fm.entries.push_back(std::move(e));
  }
  return fm;
}

}  // namespace tome
