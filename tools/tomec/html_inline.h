// Running text on its way into a line of Markdown: escaped where Markdown
// would read it as markup, blanks collapsed as HTML collapses them.
#pragma once

#include <string>
#include <string_view>

namespace tome {

struct InlineText {
  std::string s;
  bool lead = false;     // began with a blank, which the enclosing text keeps
  bool pending = false;  // a blank waits for the next character
  bool lineStart = true;
  bool digitsOnly = true;  // the line so far is digits: "1." would start a list
  bool breaks = true;      // <br> breaks the line; in headings and cells it is a blank
  bool inCell = false;     // "|" ends a cell, even in code
  int line = 0;            // the document's line the text starts on

  // Text as HTML has it, escaped.
  void Text(std::string_view t);
  void Space();
  // Markdown of tomec's own, after any blank that waits.
  void Raw(std::string_view r);
  void Break();
  // A break at the end would show as a backslash: it becomes a blank that waits.
  void TrimBreaks();
  // Another stretch of text with marks around it, its outer blanks outside them.
  void Wrapped(InlineText& inner, std::string_view open, std::string_view close);

 private:
  void Flush();
};

// Text escaped, not at the start of a line.
std::string Escaped(std::string_view text);

}  // namespace tome
