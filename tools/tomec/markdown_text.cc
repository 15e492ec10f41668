/*
 * Carries styled text to finished book source lines. Fit swaps out characters that code page 437
 * lacks and keeps a tally per kind, which Summary turns into one message. Wrap breaks text into
 * lines and uses up its hard breaks, so SourceLineFor can expect a line without them. Style and
 * link travel with each character, and SourceLineFor starts a line as plain and unlinked; a
 * highlight or link that Wrap split over two lines is therefore opened again on the second without
 * any bookkeeping.
 */
#include "tomec/markdown_text.h"

#include <algorithm>

#include "format/cp437.h"
#include "tomec/substitute.h"

namespace tome {

namespace {

// These strings are both the keys of kinds_ and the words Summary prints, so Fit and Kinds must
// share them.
constexpr const char* Typography = "typography";
constexpr const char* Letters = "letters";
constexpr const char* Control = "control characters as '?'";
constexpr const char* Unknown = "as '?'";
// The order the summary names them in.
constexpr const char* Kinds[] = {Typography, Letters, Control, Unknown};

bool Representable(char32_t c) {
  // Newline passes because Wrap still needs it as a hard break.
  if (c == '\t' || c == '\n') return true;
  if (c < 32 || c == 127) return false;
  return UnicodeToCp437(c, true).has_value();
}

// What the reader misreads in a text line: "~", and the glyphs of its codes.
bool NeedsCells(char32_t c) {
  switch (c) {
    case U'~':
    case 0x2665:  // ♥ ♦ ♣ ♠ ► ◄: colour codes
    case 0x2666:
    case 0x2663:
    case 0x2660:
    case 0x25BA:
    case 0x25C4:
    case 0x25CB:  // ○ ♀ ♪: tab, form feed, line end
    case 0x2640:
    case 0x266A:
      return true;
    default:
      return false;
  }
}

char StartTag(Style s) {
  switch (s) {
    case Style::Bold:
      return 'b';
    case Style::Italic:
      return 'i';
    case Style::Code:
      return 'u';
    case Style::Plain:
      break;
  }
  return 0;
}

}  // namespace

void Append(StyledText& text, std::u32string_view chars, Style style) {
  for (char32_t c : chars) text.push_back({c, style});
}

std::u32string PlainChars(const StyledText& text) {
  std::u32string out;
  for (const StyledChar& c : text) out.push_back(c.c);
  return out;
}

std::u32string CodePageFitter::Fit(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (Representable(c)) {
      out.push_back(c);
      continue;
    }
    std::u32string_view to = U"?";
    const char* kind = Control;
    if (c >= 32 && c != 127) {
      SubstitutionKind k;
      to = Substitute(c, k);
      kind = k == SubstitutionKind::Typography ? Typography
             : k == SubstitutionKind::Letter   ? Letters
                                               : Unknown;
    }
    out += to;
    Kind& k = kinds_[kind];
    ++k.count;
    ++replaced_;
    // At most six different examples are kept per kind, while count goes up for repeats too.
    // Control characters, U+FFFD and characters replaced by nothing are counted but not shown.
    if (k.examples.size() < 6 && k.examples.find(c) == std::u32string::npos && c >= 32 &&
        c != 127 && c != 0xFFFD && !to.empty()) {
      k.examples.push_back(c);
    }
  }
  return out;
}

std::string CodePageFitter::Summary() const {
  std::string s = std::to_string(replaced_) +
                  (replaced_ == 1 ? " character that code page 437 lacks was"
                                  : " characters that code page 437 lacks were") +
                  " replaced:";
  bool first = true;
  // Walks Kinds rather than the map, whose order would be alphabetical; kinds that did not occur
  // are skipped.
  for (const char* name : Kinds) {
    auto found = kinds_.find(name);
    if (found == kinds_.end()) continue;
    const Kind& k = found->second;
    s += (first ? " " : ", ") + std::to_string(k.count) + " " + name;
    if (!k.examples.empty()) {
      s += " (";
      for (std::size_t i = 0; i < k.examples.size(); ++i) {
        if (i) s += ' ';
        AppendUtf8(s, k.examples[i]);
      }
      s += ")";
    }
    first = false;
  }
  return s;
}

std::vector<StyledText> Wrap(const StyledText& text, std::size_t width) {
  std::vector<StyledText> lines;
  StyledText line, blanks;
  std::size_t i = 0;
  auto finish = [&] {
    lines.push_back(std::move(line));
    line.clear();
    blanks.clear();
  };
  while (i < text.size()) {
    if (text[i].c == '\n') {
      finish();
      ++i;
    } else if (text[i].c == ' ') {
      // Blanks are held back until the next word is known to fit: at width 10, "hello world" needs
      // 5 + 1 + 5 = 11, so the line ends after "hello" and the blank is dropped. Blanks at the
      // start or end of a line go the same way.
      blanks.push_back(text[i++]);
    } else {
      std::size_t end = i;
      while (end < text.size() && text[end].c != ' ' && text[end].c != '\n') ++end;
      std::size_t word = end - i;
      if (!line.empty() && line.size() + blanks.size() + word > width) finish();
      if (!line.empty()) line.insert(line.end(), blanks.begin(), blanks.end());
      blanks.clear();
      line.insert(line.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                  text.begin() + static_cast<std::ptrdiff_t>(end));
      i = end;
    }
  }
  // Empty text still gives one empty line, but a final line break adds none after it.
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

bool CutAtWord(std::u32string& text, std::size_t capacity) {
  if (text.size() <= capacity) return false;
  // capacity must be at least 3, or this unsigned subtraction wraps. With capacity 12, "alpha beta
  // gamma" gives keep 9; the last blank at or before it is at 5, not under 9 / 2 = 4, so the
  // result is "alpha...".
  std::size_t keep = capacity - 3;
  std::size_t blank = text.rfind(' ', keep);
  // A word boundary too far back would waste most of the room.
  if (blank != std::u32string::npos && blank >= keep / 2) keep = blank;
  text.resize(keep);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  text += U"...";
  return true;
}

namespace {

std::string Utf8Of(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

}  // namespace

std::u32string HeadingId(std::u32string_view text) {
  std::u32string id;
  for (char32_t c : text) {
    if (c >= 'A' && c <= 'Z') {
      id.push_back(c + 32);
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c >= 0xC0) {
      id.push_back(c);
    } else if (c == ' ') {
      // Blanks are not merged: "A & B" loses the "&" and becomes "a--b".
      id.push_back('-');
    }
  }
  return id;
}

std::string SourceLineFor(const StyledText& text, bool pageMark,
                          const std::vector<std::u32string>& linkTargets,
                          const std::vector<std::u32string>& anchors) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1].c == ' ') --end;
  std::u32string chars;
  for (std::size_t i = 0; i < end; ++i) chars.push_back(text[i].c);
  bool cells = std::any_of(chars.begin(), chars.end(), NeedsCells) ||
               (!chars.empty() && chars[0] == 0x2190) || chars.starts_with(U"-C-") ||
               chars.starts_with(U"[X");
  std::string out;
  if (!chars.empty() && (chars[0] == '.' || cells)) out = ".text ";
  for (const std::u32string& anchor : anchors) out += "{anchor " + Utf8Of(anchor) + "}";
  if (pageMark && !cells) out += "{~}";
  Style current = Style::Plain;
  uint32_t link = 0;
  for (std::size_t i = 0; i < end; ++i) {
    // Links count from 1, so 2 means linkTargets[1]; a number past the end is treated as no link.
    uint32_t l = text[i].link <= linkTargets.size() ? text[i].link : 0;
    if (l != link) {
      if (link != 0) out += "{/link}";
      if (l != 0) out += "{link " + Utf8Of(linkTargets[l - 1]) + "}";
      link = l;
    }
    Style s = cells ? Style::Plain : text[i].style;
    if (s != current) {
      // One closing tag, {/b}, ends whichever highlight is on; going from bold straight to italic
      // writes only {i}.
      out += s == Style::Plain ? std::string("{/b}") : std::string("{") + StartTag(s) + "}";
      current = s;
    }
    if (chars[i] == '{') out += '{';
    AppendUtf8(out, chars[i]);
  }
  if (link != 0) out += "{/link}";
  return out;
}

}  // namespace tome
