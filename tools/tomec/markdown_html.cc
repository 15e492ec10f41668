/*
 * Reduces raw HTML to the text a book can show, by scanning characters rather than building a
 * tree. A lone inline tag is judged by name alone. A block is read in one pass that gathers text
 * into a current part, decoding entities, skipping comments, scripts and styles, and turning some
 * tags into line breaks. Entering or leaving the outermost <pre> closes that part and starts the
 * next. Running text has its blanks collapsed when its part closes, while preformatted text keeps
 * its inner spacing. Lines are counted throughout, skipped stretches included, so that each part
 * knows where it began.
 */
#include "tomec/markdown_html.h"

#include <algorithm>
#include <array>

namespace tome {

namespace {

char32_t Lower(char32_t c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// The tag's name, lower-cased, with a leading "/" for an end tag.
std::u32string TagName(std::u32string_view tag) {
  std::u32string name;
  for (std::size_t i = 1; i < tag.size(); ++i) {
    char32_t c = Lower(tag[i]);
    // A slash counts only right after the "<", so "</p>" gives "/p" while "<br/>" stops at its
    // slash and gives "br".
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c == '/' && i == 1)) {
      name.push_back(c);
    } else {
      break;
    }
  }
  return name;
}

// The value of an attribute, or empty when it is absent or its quote never closes. The name must
// be given in lower case. The search runs on a lower-cased copy of the same length, so its
// positions also hold in the tag, whose own case the value keeps.
std::u32string Attribute(std::u32string_view tag, std::u32string_view name) {
  std::u32string lower;
  for (char32_t c : tag) lower.push_back(Lower(c));
  for (std::size_t at = lower.find(name); at != std::u32string::npos;
       at = lower.find(name, at + 1)) {
    std::size_t i = at + name.size();
    // The name must follow a blank or line break, so that "alt" is not found inside "data-alt=".
    bool boundary = at > 0 && (lower[at - 1] == ' ' || lower[at - 1] == '\n');
    if (!boundary || i >= lower.size() || lower[i] != '=') continue;
    ++i;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      std::size_t end = tag.find(tag[i], i + 1);
      if (end == std::u32string_view::npos) return {};
      return std::u32string(tag.substr(i + 1, end - i - 1));
    }
    std::size_t end = i;
    while (end < tag.size() && tag[end] != ' ' && tag[end] != '>' && tag[end] != '/') ++end;
    return std::u32string(tag.substr(i, end - i));
  }
  return {};
}

// Compared with what TagName returns, hence the slash in front for end tags. Neighbours such as
// "</p><p>" give two breaks, which Collapsed makes one.
constexpr std::array<std::u32string_view, 14> BreakingTags = {
    U"br",  U"/p",  U"p",   U"/div", U"div", U"/h1", U"/h2",
    U"/h3", U"/h4", U"/h5", U"/h6",  U"/li", U"/tr", U"hr"};

struct Entity {
  std::u32string_view name;
  char32_t c;
};
constexpr std::array<Entity, 8> Entities = {{{U"amp", '&'},
                                             {U"lt", '<'},
                                             {U"gt", '>'},
                                             {U"quot", '"'},
                                             {U"apos", '\''},
                                             {U"nbsp", 0xA0},
                                             {U"copy", 0xA9},
                                             {U"mdash", 0x2014}}};

// The character an entity at the start of s stands for, and its length.
std::pair<char32_t, std::size_t> ReadEntity(std::u32string_view s) {
  // An entity's name is short: looking further for its ";" would read the
  // rest of the block again at each "&".
  std::size_t end = s.substr(0, 11).find(';');
  if (end == std::u32string_view::npos) return {s[0], 1};
  std::u32string_view body = s.substr(1, end - 1);
  if (body.size() > 1 && body[0] == '#') {
    bool hex = body[1] == 'x' || body[1] == 'X';
    char32_t v = 0;
    for (char32_t c : body.substr(hex ? 2 : 1)) {
      int digit = c >= '0' && c <= '9' ? static_cast<int>(c - '0')
                  : hex && Lower(c) >= 'a' && Lower(c) <= 'f'
                      ? static_cast<int>(Lower(c) - 'a' + 10)
                      : -1;
      // Checked before each multiplication, so v stays below 32 bits however many digits follow:
      // at most 0x10FFFF * 16 + 15.
      if (digit < 0 || v > 0x10FFFF) return {s[0], 1};
      v = v * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    // Codes below 32 are refused, so "&#10;" stays as written and cannot bring in a line break.
    if (v >= 32 && v <= 0x10FFFF) return {v, end + 1};
    return {s[0], 1};
  }
  for (const Entity& e : Entities) {
    if (e.name == body) return {e.c, end + 1};
  }
  // Anything not recognised gives back the "&" itself with length 1, and what follows it is then
  // read as ordinary text.
  return {s[0], 1};
}

}  // namespace

std::u32string InlineHtmlText(std::u32string_view html) {
  std::u32string name = TagName(html);
  if (name == U"br") return U"\n";
  if (name == U"img") {
    std::u32string alt = Attribute(html, U"alt");
    return U"[" + (alt.empty() ? U"image" : alt) + U"]";
  }
  return {};
}

namespace {

// Blanks collapsed, no empty lines, none at the ends of a line.
std::u32string Collapsed(std::u32string_view running) {
  std::u32string text;
  for (char32_t c : running) {
    // With "a  \n b", the second blank is dropped here, the first is popped at the line break, and
    // the one before "b" is dropped again, leaving "a\nb".
    if (c == ' ' && (text.empty() || text.back() == ' ' || text.back() == '\n')) continue;
    if (c == '\n') {
      while (!text.empty() && text.back() == ' ') text.pop_back();
      if (text.empty() || text.back() == '\n') continue;
    }
    text.push_back(c);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

int LinesIn(std::u32string_view s) {
  return static_cast<int>(std::count(s.begin(), s.end(), U'\n'));
}

// Whether a "<" starts a tag. Inside <pre>, where code has "a < b", one that
// does not is text.
bool StartsTag(std::u32string_view s) {
  if (s.size() < 2) return false;
  char32_t c = Lower(s[1]);
  return (c >= 'a' && c <= 'z') || c == '/' || c == '!' || c == '?';
}

}  // namespace

std::vector<HtmlText> BlockHtmlText(std::u32string_view html) {
  std::vector<HtmlText> parts;
  HtmlText part;
  int line = 0;
  int open = 0;  // <pre> elements around the text
  // Closes the current part and opens the next; the argument is the kind of the next one, as the
  // part being closed already knows its own.
  auto finish = [&](bool preformatted) {
    if (part.preformatted) {
      // As in HTML, a line break right after <pre> is not part of the text.
      if (part.text.starts_with(U"\n")) {
        part.text.erase(0, 1);
        ++part.line;
      }
      while (!part.text.empty() &&
             (part.text.back() == ' ' || part.text.back() == '\n' || part.text.back() == '\t'))
        part.text.pop_back();
    } else {
      part.text = Collapsed(part.text);
    }
    if (!part.text.empty()) parts.push_back(std::move(part));
    part = {{}, preformatted, line};
  };
  std::u32string skipUntil;  // the end tag of a script or style
  for (std::size_t i = 0; i < html.size();) {
    char32_t c = html[i];
    // Tested before tags, since a comment may hold ">" without ending there. An unclosed one takes
    // the rest of the block.
    if (html.substr(i, 4) == U"<!--") {
      std::size_t end = html.find(U"-->", i + 4);
      end = end == std::u32string_view::npos ? html.size() : end + 3;
      line += LinesIn(html.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == '<' && (open == 0 || StartsTag(html.substr(i)))) {
      std::size_t end = html.find('>', i);
      // An unclosed tag runs to the end of the block, which ends the loop.
      if (end == std::u32string_view::npos) end = html.size() - 1;
      std::u32string_view tag = html.substr(i, end - i + 1);
      std::u32string name = TagName(tag);
      line += LinesIn(tag);
      i = end + 1;
      if (!skipUntil.empty()) {
        if (name == skipUntil) skipUntil.clear();
        continue;
      }
      if (name == U"pre") {
        // Only the outermost <pre> starts a part and only its end tag closes it; nested ones just
        // move the count.
        if (open++ == 0) finish(true);
      } else if (name == U"/pre" && open > 0) {
        if (--open == 0) finish(false);
      } else if (name == U"script" || name == U"style") {
        skipUntil = U"/" + name;
      } else if (open > 0 || name == U"img") {
        part.text += InlineHtmlText(tag);
      } else {
        for (std::u32string_view b : BreakingTags) {
          if (name == b) part.text.push_back('\n');
        }
      }
      continue;
    }
    ++i;
    // A carriage return alone ends a line, as it does for the parser.
    if (c == '\r') {
      // For "\r\n" the "\n" is left to the next round, so the pair counts as one line.
      if (i < html.size() && html[i] == '\n') continue;
      c = '\n';
    }
    if (c == '\n') ++line;
    // Comes after the line count, so that text behind a script still gets its right line.
    if (!skipUntil.empty()) continue;
    if (c == '&') {
      auto [ch, length] = ReadEntity(html.substr(i - 1));
      c = ch;
      // The "&" is already passed, so "&lt;" with length 4 moves on by 3. The decoded "<" goes
      // straight into the text and is never taken for a tag.
      i += length - 1;
    }
    // Outside <pre> a line break in the source is only a blank; it must not look like the "\n"
    // that a breaking tag leaves for Collapsed to keep.
    if (open == 0 && (c == '\n' || c == '\t')) c = ' ';
    part.text.push_back(c);
  }
  finish(false);
  return parts;
}

}  // namespace tome
