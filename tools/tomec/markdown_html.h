// Raw HTML in Markdown, which a book leaves out: the text it encloses is kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tome {

// What an inline piece of HTML (one tag or comment) adds to the text: a line
// break for <br>, an image's alternative text in brackets, else nothing.
std::u32string InlineHtmlText(std::u32string_view html);

// A stretch of an HTML block's text: running text, with "\n" where a tag
// breaks the line, or the lines of a <pre> element as they stand.
struct HtmlText {
  std::u32string text;
  bool preformatted = false;
  int line = 0;  // the block's line it starts on, counted from 0
};

// The text of an HTML block without its tags, comments, scripts and styles,
// with entities decoded; stretches without text are left out.
std::vector<HtmlText> BlockHtmlText(std::u32string_view html);

}  // namespace tome
