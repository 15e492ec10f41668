/*
 * Gathers from style sheets the few rules that hide elements or keep their blanks, and tests
 * parsed HTML elements against them. Add may be called once for each sheet; its rules pile up in
 * rules_ until the limit is reached. Hides and KeepsBlanks look at the element's own attributes
 * first and then ask Matches, where one fitting rule is enough: neither order nor specificity is
 * weighed, and no rule undoes another.
 */
#include "tomec/style_rules.h"

#include <algorithm>

#include "tomec/html_document.h"
#include "tomec/html_elements.h"

namespace tome {

// Each element is matched against every rule; a book's style sheets hide and
// keep with a handful.
constexpr std::size_t MaxStyleRules = 256;

void StyleRules::Add(std::string_view css) {
  std::string text;
  for (std::size_t i = 0; i < css.size(); ++i) {  // without comments
    if (css.substr(i, 2) == "/*") {
      std::size_t end = css.find("*/", i + 2);
      // A comment that is never closed takes the rest of the sheet with it.
      if (end == std::string_view::npos) break;
      // At the closing slash; the loop's own step moves past it.
      i = end + 1;
    } else {
      text += css[i];
    }
  }
  std::size_t i = 0;
  while (i < text.size() && rules_.size() < MaxStyleRules) {
    std::size_t open = text.find('{', i);
    if (open == std::string::npos) break;
    std::string_view selectors = std::string_view(text).substr(i, open - i);
    while (!selectors.empty() && IsHtmlSpace(selectors.front())) selectors.remove_prefix(1);
    if (selectors.starts_with("@")) {
      // An at-rule's block (@media, @font-face) is passed over whole.
      int depth = 0;
      // Starts at the opening brace, so depth is 1 before a closing one can bring it to 0. Without
      // a closing brace j ends at the text's size, and the outer loop ends too.
      std::size_t j = open;
      for (; j < text.size(); ++j) {
        if (text[j] == '{') ++depth;
        if (text[j] == '}' && --depth == 0) break;
      }
      i = j + 1;
      continue;
    }
    std::size_t close = text.find('}', open);
    if (close == std::string::npos) close = text.size();
    std::string decls = Squeezed(std::string_view(text).substr(open + 1, close - open - 1));
    i = close + 1;
    bool hide = decls.find("display:none") != std::string::npos;
    // Found as a part of the text, so pre-wrap and pre-line count as well.
    bool pre = decls.find("white-space:pre") != std::string::npos;
    if (!hide && !pre) continue;
    std::size_t from = 0;
    // For "p,.note" the commas are taken at 1 and, for want of another, at the size 7; from is
    // then 8 and the loop ends.
    while (from <= selectors.size()) {
      std::size_t comma = std::min(selectors.find(',', from), selectors.size());
      std::string one = Squeezed(selectors.substr(from, comma - from));
      from = comma + 1;
      // Only this selector is dropped, for a ":" or ">" in it, say; the others in its list still
      // count.
      if (one.empty() ||
          one.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_.#") != std::string::npos)
        continue;
      Rule r;
      r.hide = hide;
      r.pre = pre;
      std::size_t p = 0;
      // Reads up to the next "." or "#": "div.note#top" gives the tag div, then the class note and
      // the id top.
      auto name = [&] {
        std::size_t e = p;
        while (e < one.size() && one[e] != '.' && one[e] != '#') ++e;
        std::string n = one.substr(p, e - p);
        p = e;
        return n;
      };
      r.tag = name();
      while (p < one.size()) {
        char kind = one[p++];
        std::string n = name();
        if (kind == '.') r.classes.push_back(n);
        if (kind == '#') r.id = n;
      }
      // A bare "#" leaves nothing to test, and such a rule would match every element.
      if (r.tag.empty() && r.id.empty() && r.classes.empty()) continue;
      rules_.push_back(std::move(r));
    }
  }
}

bool StyleRules::Matches(bool hide, const GumboElement& e) const {
  if (rules_.empty()) return false;
  // The selectors kept by Add hold no capitals, so the element's side is lowered to compare.
  std::string tag = AsciiLower(TagName(e)), id = AsciiLower(Attribute(e, "id")),
              cls = AsciiLower(Attribute(e, "class"));
  return std::any_of(rules_.begin(), rules_.end(), [&](const Rule& r) {
    return (hide ? r.hide : r.pre) && (r.tag.empty() || r.tag == tag) &&
           (r.id.empty() || r.id == id) &&
           std::all_of(r.classes.begin(), r.classes.end(),
                       [&](const std::string& c) { return HasWord(cls, c); });
  });
}

bool StyleRules::Hides(const GumboElement& e) const {
  if (gumbo_get_attribute(&e.attributes, "hidden")) return true;
  if (Squeezed(Attribute(e, "style")).find("display:none") != std::string::npos) return true;
  return Matches(true, e);
}

bool StyleRules::KeepsBlanks(const GumboElement& e) const {
  // Inline code that keeps its blanks (pandoc's "code { white-space: pre-wrap }")
  // is still a stretch of a line; only a block keeps its lines.
  if (KindOf(e.tag) != ElementKind::Block) return false;
  if (Squeezed(Attribute(e, "style")).find("white-space:pre") != std::string::npos) return true;
  return Matches(false, e);
}

}  // namespace tome
