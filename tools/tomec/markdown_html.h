// Raw HTML in Markdown, which a book leaves out: the text it encloses is kept.
#pragma once

#include <string>
#include <string_view>

namespace tome {

// What an inline piece of HTML (one tag or comment) adds to the text: a line
// break for <br>, an image's alternative text in brackets, else nothing.
std::u32string InlineHtmlText(std::u32string_view html);

// The text of an HTML block without its tags, comments, scripts and styles,
// with entities decoded; "\n" where a tag breaks the line.
std::u32string BlockHtmlText(std::u32string_view html);

}  // namespace tome
