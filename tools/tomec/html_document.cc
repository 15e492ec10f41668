/*
 * Turns the bytes of one HTML or XHTML document into a gumbo tree and offers small helpers for
 * reading it. The ParsedHtml constructor runs its steps in a fixed order: size check, recoding to
 * UTF-8, closing of empty XHTML elements, nesting scan, and only then the parse on the arena's
 * memory. A step that refuses the markup leaves a failure text and no output. TagScanner serves
 * both the closing of empty elements and the nesting scan, so the two agree on what a tag is. The
 * tree and the views taken from it last as long as the ParsedHtml that owns the text and the
 * arena.
 */
#include "tomec/html_document.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tomec/parser_arena.h"

namespace tome {

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal with three iterators reads as many characters
  // of b as a has. Only ASCII letters are folded; bytes from 0x80 up must match exactly.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::any_of(names.begin(), names.end(),
                     [&](std::string_view n) { return EqualNoCase(name, n); });
}

bool IsVoid(std::string_view name) {
  return IsOneOf(
      name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
             "source", "track", "wbr", "basefont", "bgsound", "frame", "keygen"});
}

// Elements whose content the parser reads as text up to their end tag.
bool IsRawText(std::string_view name) {
  return IsOneOf(name, {"script", "style", "title", "textarea", "xmp", "iframe", "noembed",
                        "noframes", "noscript"});
}

// The tags of a document as the parser's tokenizer finds them, near enough:
// comments, declarations and the text of raw-text elements are passed over.
class TagScanner {
 public:
  explicit TagScanner(std::string_view s) : s_(s) {}

  struct Tag {
    std::string_view name;
    bool end = false;
    bool selfClosing = false;
    std::size_t start = 0, close = 0;  // the '<' and the '>' (or the text's end)
  };
  // The next tag; false at the end.
  bool Next(Tag& tag) {
    while (true) {
      // The start tag of a raw-text element was returned by the call before; its content is
      // skipped only now, so the caller has seen the tag first.
      if (rawEnd_.size()) {
        SkipRawText();
        rawEnd_ = {};
      }
      std::size_t lt = s_.find('<', at_);
      // A '<' that is the last character starts no tag, and stopping here keeps the read of
      // s_[at_] in range.
      if (lt == std::string_view::npos || lt + 1 >= s_.size()) return false;
      at_ = lt + 1;
      char c = s_[at_];
      if (s_.substr(lt, 4) == "<!--") {
        at_ = Past(s_.find("-->", lt + 4), 3);
      } else if (c == '!' || c == '?') {
        at_ = Past(s_.find('>', at_), 1);
      } else if (c == '/' || IsLetter(c)) {
        tag = {};
        tag.start = lt;
        tag.end = c == '/';
        // The bool counts as 0 or 1: in "</p>" the name starts one character later than in "<p>".
        std::size_t n = at_ + tag.end;
        std::size_t e = n;
        while (e < s_.size() && !IsHtmlSpace(s_[e]) && s_[e] != '/' && s_[e] != '>') ++e;
        tag.name = s_.substr(n, e - n);
        tag.close = TagEnd(e);
        // In "<br/>" the '>' is at 4 and the '/' at 3. A tag cut off by the end of the text has
        // close equal to the size and never counts as self-closing.
        tag.selfClosing = tag.close < s_.size() && s_[tag.close - 1] == '/';
        at_ = std::min(tag.close + 1, s_.size());
        // "</>" has no name. at_ is already past it, so the loop goes on without reading it twice.
        if (tag.name.empty()) continue;
        if (!tag.end && !tag.selfClosing && IsRawText(tag.name)) rawEnd_ = tag.name;
        return true;
      }
    }
  }

 private:
  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  // A comment or declaration that is never closed runs to the end of the text, which ends the
  // scan.
  std::size_t Past(std::size_t found, std::size_t length) const {
    return found == std::string_view::npos ? s_.size() : found + length;
  }
  // The '>' that ends a tag, past quoted attribute values.
  std::size_t TagEnd(std::size_t i) const {
    // A quote opens a value only right after '=', blanks aside. In <a title="x>y"> the first '>'
    // is inside the value and is passed over, while the apostrophe in <p don't> follows an 'n' and
    // hides nothing.
    char quote = 0, last = 0;  // last: the last character outside quotes and blanks
    for (; i < s_.size(); ++i) {
      char c = s_[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if ((c == '"' || c == '\'') && last == '=') {
        quote = c;
      } else if (c == '>') {
        return i;
      } else if (!IsHtmlSpace(c)) {
        last = c;
      }
    }
    return s_.size();
  }
  void SkipRawText() {
    for (std::size_t i = s_.find("</", at_); i != std::string_view::npos;
         i = s_.find("</", i + 2)) {
      if (EqualNoCase(s_.substr(i + 2, rawEnd_.size()), rawEnd_)) {
        // at_ stays on the "</", so the next tag returned is the end tag itself and the nesting
        // scan can take the element off its stack.
        at_ = i;
        return;
      }
    }
    at_ = s_.size();
  }

  std::string_view s_;
  std::size_t at_ = 0;
  std::string_view rawEnd_;
};

// Elements that close an open element of the same kind, and those that close a paragraph.
bool ClosesItsKind(std::string_view name) {
  return IsOneOf(name,
                 {"p", "li", "dt", "dd", "tr", "td", "th", "option", "thead", "tbody", "tfoot"});
}
bool ClosesParagraph(std::string_view name) {
  return IsOneOf(name,
                 {"div",    "ul",  "ol",    "dl",   "table",      "h1",      "h2",      "h3",
                  "h4",     "h5",  "h6",    "pre",  "blockquote", "section", "article", "header",
                  "footer", "nav", "aside", "form", "figure",     "address", "hr"});
}

// The work the parser's checks of its open elements take, as the tags let
// one guess it: the line of the tag where it passes the bound, else 0.
int NestingPastBound(std::string_view text, std::size_t bound) {
  // Each tag adds the number of elements open after it, so "<div><div></div>" costs 1 + 2 + 1 = 4.
  // Flat markup grows with its length, deep markup with length times depth.
  TagScanner scan(text);
  TagScanner::Tag tag;
  std::vector<std::string_view> open;
  std::size_t cost = 0;
  while (scan.Next(tag)) {
    if (tag.end) {
      // An end tag is looked for among the 16 innermost open elements only, so a stray one costs
      // the scan little. A match also closes all that was opened inside it; without a match the
      // tag changes nothing.
      std::size_t reach = std::min<std::size_t>(open.size(), 16);
      for (std::size_t i = 0; i < reach; ++i) {
        if (EqualNoCase(open[open.size() - 1 - i], tag.name)) {
          open.resize(open.size() - 1 - i);
          break;
        }
      }
    } else if (!IsVoid(tag.name)) {
      // Only the innermost element is looked at: "<li>a<li>b" stays at depth 1, but
      // "<li><b>a<li>b" reaches 3, since "b" stands between the two items.
      if (!open.empty() && ((ClosesItsKind(tag.name) && EqualNoCase(open.back(), tag.name)) ||
                            (EqualNoCase(open.back(), "p") &&
                             (ClosesParagraph(tag.name) || EqualNoCase(tag.name, "p")))))
        open.pop_back();
      open.push_back(tag.name);
    }
    cost += open.size();
    // Tested at each tag, so the scan stops where the bound is passed. Lines count from 1, which
    // leaves 0 free to mean that the markup is within the bound.
    if (cost > bound)
      return 1 + static_cast<int>(std::count(text.begin(), text.begin() + tag.start, '\n'));
  }
  return 0;
}

std::string Megabytes(std::size_t bytes) {
  return std::to_string(bytes >> 20) + " MiB";
}

// Windows-1252, which pages that are not UTF-8 are written in far more often
// than in Latin-1, whose superset it is but for 0x80..0x9F.
std::string FromWindows1252(std::string_view s) {
  static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (unsigned char c : s) {
    // Bytes outside 0x80..0x9F are their own code point: 0xE9 is U+00E9 and is written as C3 A9.
    // The table's entries are 16 bits wide, so three bytes are enough for any character here.
    char32_t u = c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c;
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

}  // namespace

bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The lead byte gives the length of the sequence. A continuation byte in its place, or one
    // from 0xF8 up, gives 0 and is refused, as is a sequence that the end of the text cuts off.
    std::size_t length = (c & 0xE0) == 0xC0   ? 2
                         : (c & 0xF0) == 0xE0 ? 3
                         : (c & 0xF8) == 0xF0 ? 4
                                              : 0;
    if (length == 0 || i + length > s.size()) return false;
    // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three and
    // 0x07 for four.
    char32_t u = c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      u = (u << 6) | (d & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length. C0 80 decodes to 0, which
    // is below 0x80, and so is refused as overlong.
    constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (u < least[length] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::string CloseEmptyElements(std::string_view xhtml) {
  std::string out;
  out.reserve(xhtml.size() + xhtml.size() / 16);
  TagScanner scan(xhtml);
  TagScanner::Tag tag;
  std::size_t copied = 0;
  while (scan.Next(tag)) {
    if (tag.end || !tag.selfClosing || IsVoid(tag.name)) continue;
    // For "<p/>" this copies "<p", then adds "></" and the name. The '>' of the source is not
    // copied yet: copied points at it, so it ends the new end tag and gives "<p></p>".
    out.append(xhtml.substr(copied, tag.close - 1 - copied));
    out += "></";
    out.append(tag.name);
    copied = tag.close;
  }
  out.append(xhtml.substr(copied));
  return out;
}

// Gumbo asks its allocator for memory and never checks the answer; and its
// own release recurses once for each level of nesting, which the arena's
// release of everything at once spares.
struct ParsedHtml::Arena : ParserArena {};

namespace {

void* Allocate(void* arena, std::size_t size) {
  return static_cast<ParsedHtml::Arena*>(arena)->Allocate(1, size);
}

void Release(void* arena, void* p) {
  static_cast<ParsedHtml::Arena*>(arena)->Release(p);
}

// Alone in a function of its own, so that nothing with a destructor lives
// between the setjmp and a jump back to it.
GumboOutput* ParseGuarded(ParsedHtml::Arena& a, const std::string& text) {
  // setjmp returns 0 when it sets the point to return to, and something else when a jump has come
  // back to it. In the second case the parse is given up and the caller has to free what it had
  // allocated.
  if (setjmp(a.out) != 0) return nullptr;
  // Set only after setjmp has filled a.out, and cleared once gumbo returns. After a jump the
  // clearing below was skipped, so the constructor does it.
  a.guarded = true;
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = Allocate;
  options.deallocator = Release;
  options.userdata = &a;
  options.max_errors = 0;  // the book has no use for the parser's list of errors
  GumboOutput* output = gumbo_parse_with_options(&options, text.data(), text.size());
  a.guarded = false;
  return output;
}

}  // namespace

ParsedHtml::ParsedHtml(std::string_view html, bool xhtml, const HtmlLimits& limits)
    : arena_(std::make_unique<Arena>()) {
  if (html.size() > limits.bytes) {
    failure_ = "the document is larger than tomec reads (" + Megabytes(limits.bytes) + ")";
    return;
  }
  // Declared outside the branch because html becomes a view of it, and that view is read until
  // text_ has its own copy.
  std::string recoded;
  if (!IsUtf8(html)) {
    recoded = FromWindows1252(html);
    html = recoded;
    recoded_ = true;
  }
  // Empty elements are closed before the scan, so that the scan measures the same text the parser
  // will read. text_ must not change after the parse, since nodes keep pointers into it.
  text_ = xhtml ? CloseEmptyElements(html) : std::string(html);
  if (int line = NestingPastBound(text_, limits.nestedTags)) {
    failure_ = "the markup nests its elements too deep, too often, for tomec to read it";
    failureLine_ = line;
    return;
  }
  arena_->budget = limits.parserBytes;
  output_ = ParseGuarded(*arena_, text_);
  if (output_) return;
  arena_->guarded = false;
  // Frees at once all that the parser had allocated before it was stopped; there is no output
  // through which gumbo could do it.
  arena_->FreeAll();
  failure_ = arena_->exhausted ? "the system ran out of memory while the markup was parsed"
                               : "the markup needs more memory than tomec gives its parser (" +
                                     Megabytes(limits.parserBytes) + ")";
}

ParsedHtml::~ParsedHtml() {
  // Stands in for gumbo's own release of the output. After a failed parse this is the second call,
  // so FreeAll has to bear being called again.
  arena_->FreeAll();
}

bool IsHtmlSpace(char c) {
  // std::isspace would also take the vertical tab and depend on the locale.
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

std::string Squeezed(std::string_view s) {
  std::string out;
  for (char c : AsciiLower(s)) {
    if (!IsHtmlSpace(c)) out += c;
  }
  return out;
}

std::string_view TagName(const GumboElement& e) {
  if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
  // The copy is needed because gumbo trims the piece in place from the whole tag to its name. The
  // view returned points into the source text, so an unknown name keeps the case it was written
  // in.
  GumboStringPiece piece = e.original_tag;
  gumbo_tag_from_original_text(&piece);
  return {piece.data, piece.length};
}

std::string_view Attribute(const GumboElement& e, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&e.attributes, name);
  // An absent attribute and an empty one look the same here. A caller that must tell them apart
  // has to ask gumbo_get_attribute itself, as the writer does for an image's "alt".
  return a && a->value ? std::string_view(a->value) : std::string_view();
}

bool HasWord(std::string_view value, std::string_view word) {
  std::size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && IsHtmlSpace(value[i])) ++i;
    std::size_t e = i;
    while (e < value.size() && !IsHtmlSpace(value[e])) ++e;
    // The test of e > i passes over the empty stretch that blanks at the end of the value leave.
    if (e > i && EqualNoCase(value.substr(i, e - i), word)) return true;
    i = e;
  }
  return false;
}

std::string TextOf(const GumboNode* root) {
  std::string out;
  bool space = false;
  const GumboNode* n = root;
  while (n) {
    if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE ||
        n->type == GUMBO_NODE_CDATA) {
      for (const char* c = n->v.text.text; *c; ++c) {
        if (IsHtmlSpace(*c)) {
          // A blank is noted only once there is text and written only before the next character,
          // so "  a \n b " becomes "a b" with no blank at either end.
          space = !out.empty();
        } else {
          if (space) out += ' ';
          space = false;
          out += *c;
        }
      }
    }
    if ((n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE) &&
        n->v.element.children.length > 0) {
      n = static_cast<const GumboNode*>(n->v.element.children.data[0]);
      continue;
    }
    // Up to the next sibling of this node or of an ancestor, within root.
    while (n && n != root) {
      const GumboNode* parent = n->parent;
      // Without children to go down to, the walk takes the next sibling or climbs until an
      // ancestor has one. Reaching root ends it, so root's own siblings are never read.
      std::size_t next = n->index_within_parent + 1;
      if (parent && next < parent->v.element.children.length) {
        n = static_cast<const GumboNode*>(parent->v.element.children.data[next]);
        break;
      }
      n = parent;
    }
    if (n == root) break;
  }
  return out;
}

}  // namespace tome
