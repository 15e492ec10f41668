/*
 * Builds a run of Markdown character by character. A blank is not written at once but noted in
 * pending, or in lead while there is no text yet, and goes out before the next character; so
 * blanks collapse and outer ones can be moved. Text decides on escapes by lineStart and
 * digitsOnly, so code that appends to s must keep both true to the current line.
 */
#include "tomec/html_inline.h"

#include "tomec/html_document.h"

namespace tome {

void InlineText::Space() {
  if (s.empty()) {
    lead = true;
  } else if (!lineStart) {
    pending = true;
  }
}

void InlineText::Flush() {
  if (!pending) return;
  pending = false;
  s += ' ';
  lineStart = digitsOnly = false;
}

void InlineText::Raw(std::string_view r) {
  Flush();
  s += r;
  lineStart = digitsOnly = false;
}

void InlineText::Break() {
  if (!breaks) return Space();
  if (s.empty() || lineStart) return;
  pending = false;
  s += "\\\n";
  lineStart = digitsOnly = true;
}

void InlineText::TrimBreaks() {
  while (s.ends_with("\\\n")) {
    s.resize(s.size() - 2);
    pending = true;
  }
  if (s.empty()) pending = false;
}

void InlineText::Text(std::string_view t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (IsHtmlSpace(c)) {
      Space();
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
    Flush();
    bool escape = false;
    switch (c) {
      case '\\':
      case '`':
      case '*':
      case '_':
      case '[':
      case ']':
      case '<':
      case '>':
      case '&':
      case '|':
      case '~':
      case '@':  // an e-mail address the parser would make a link
      case '#':
        escape = true;
        break;
      case '-':
      case '+':
      case '=':
        escape = lineStart;
        break;
      case '.':
      case ')':
        // "12." at the start of a line becomes "12\.", while the dot in "a1." stays, because the
        // letter has cleared digitsOnly.
        escape = digitsOnly && !lineStart;
        // "www." starts an address the parser would make a link.
        if (c == '.' && s.size() >= 3)
          escape = escape || AsciiLower(s.substr(s.size() - 3)) == "www";
        break;
      case ':':
        escape = t.substr(i + 1, 2) == "//";
        break;
      default:
        break;
    }
    if (escape) s += '\\';
    s += c;
    digitsOnly = digitsOnly && c >= '0' && c <= '9';
    lineStart = false;
  }
}

void InlineText::Wrapped(InlineText& inner, std::string_view open, std::string_view close) {
  inner.TrimBreaks();
  if (inner.s.empty()) {
    if (inner.lead || inner.pending) Space();
    return;
  }
  // Marks next to a blank would not be read as emphasis, so for "a<b> b </b>c" the blanks go
  // outside: "a **b** c".
  if (inner.lead) Space();
  Raw(open);
  s += inner.s;
  s += close;
  if (inner.pending) Space();
}

std::string Escaped(std::string_view text) {
  InlineText in;
  in.lineStart = in.digitsOnly = false;
  in.Text(text);
  return in.s;
}

}  // namespace tome
