#include "tomec/markdown_limits.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include "tomec/parser_arena.h"

namespace tome {

// --- The scan -------------------------------------------------------------

namespace {

using Count = std::uint64_t;

Count Times(Count a, Count b) {
  return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

Count Plus(Count a, Count b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsAsciiPunctuation(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}

// A line as the parser counts lines: ended by "\n", "\r" or "\r\n".
struct Line {
  std::size_t start, end, next;
};

Line LineAt(std::string_view s, std::size_t start) {
  std::size_t end = start;
  while (end < s.size() && s[end] != '\n' && s[end] != '\r') ++end;
  std::size_t next = end;
  if (next < s.size())
    next += s[next] == '\r' && next + 1 < s.size() && s[next + 1] == '\n' ? 2 : 1;
  return {start, end, next};
}

bool IsBlankLine(std::string_view s, Line l) {
  for (std::size_t i = l.start; i < l.end; ++i) {
    if (s[i] != ' ' && s[i] != '\t') return false;
  }
  return true;
}

// A line's containers as far as its first characters tell: how deeply what
// follows may be nested, the nodes the markers open, and whether the line
// surely begins a block of its own (a list item or a heading), so that no
// paragraph runs on through it.
struct Prefix {
  std::size_t end = 0;  // where the line's own text starts
  std::size_t depth = 0;
  std::size_t pieces = 0;
  bool startsBlock = false;
};

Prefix ReadPrefix(std::string_view s, Line l) {
  Prefix p;
  std::size_t i = l.start, indent = 0;
  auto spaceAt = [&](std::size_t at) { return at >= l.end || s[at] == ' ' || s[at] == '\t'; };
  // The blanks that belong to a marker, up to where its content starts.
  auto padding = [&](std::size_t most) {
    for (std::size_t n = 0; n < most && i < l.end && s[i] == ' '; ++n) ++i;
  };
  while (i < l.end) {
    char c = s[i];
    if (c == ' ' || c == '\t') {
      std::size_t columns = c == ' ' ? 1 : 4;
      p.depth += columns;
      indent += columns;
      ++i;
    } else if (c == '>') {
      ++p.depth;
      p.pieces += 2;
      indent = 0;
      ++i;
      padding(1);
    } else if ((c == '-' || c == '+' || c == '*') && spaceAt(i + 1)) {
      bool text = false;
      for (std::size_t j = i + 1; j < l.end && !text; ++j) text = s[j] != ' ' && s[j] != '\t';
      p.startsBlock = p.startsBlock || (indent <= 3 && text);
      p.depth += 2;
      p.pieces += 2;
      indent = 0;
      ++i;
      padding(4);
    } else if (c >= '0' && c <= '9') {
      std::size_t j = i;
      while (j < l.end && j - i < 10 && s[j] >= '0' && s[j] <= '9') ++j;
      if (j >= l.end || (s[j] != '.' && s[j] != ')') || !spaceAt(j + 1)) break;
      p.depth += 2;
      p.pieces += 2;
      indent = 0;
      i = j + 1;
      padding(4);
    } else {
      break;
    }
  }
  if (i < l.end && s[i] == '#' && indent <= 3) {
    std::size_t j = i;
    while (j < l.end && s[j] == '#') ++j;
    p.startsBlock = p.startsBlock || (j - i <= 6 && spaceAt(j));
  }
  p.end = i;
  return p;
}

// A row that may underline a table's header: only dashes, colons, pipes and
// blanks, past any quote marks. It takes in thematic breaks and setext
// underlines too, which only makes the scan stricter.
bool MayBeTableDelimiterRow(std::string_view s, Line l) {
  bool dash = false;
  for (std::size_t i = l.start; i < l.end; ++i) {
    char c = s[i];
    if (c == '-') {
      dash = true;
    } else if (c != '|' && c != ':' && c != '>' && !IsSpace(c)) {
      return false;
    }
  }
  return dash;
}

// The key that a link label is looked up by, coarser than the parser's, so
// that whatever it matches the scan matches too: ASCII letters and digits,
// folded to lower case. A label with other characters may match anything.
struct LabelKey {
  std::string key;
  bool anything = false;
};

LabelKey KeyOf(std::string_view label) {
  LabelKey k;
  for (char c : label) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      k.anything = true;
    } else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) {
      k.key.push_back(c);
    } else if (c >= 'A' && c <= 'Z') {
      k.key.push_back(static_cast<char>(c - 'A' + 'a'));
    }
  }
  return k;
}

// Cmark takes labels of up to 999 characters; counted in bytes, this takes more.
constexpr std::size_t LongestLabel = 4 * 1000;

// The first position at or after a point where a condition holds, for points
// that never go back: each byte is looked at once over all the questions.
template <class Holds>
class Forward {
 public:
  Forward(std::string_view s, Holds holds) : s_(s), holds_(holds) {}
  std::size_t operator()(std::size_t from) {
    if (!asked_ || from > at_) {
      asked_ = true;
      at_ = from;
      while (at_ < s_.size() && !holds_(at_)) ++at_;
    }
    return at_;
  }

 private:
  std::string_view s_;
  Holds holds_;
  std::size_t at_ = 0;
  bool asked_ = false;
};

bool EscapedAt(std::string_view s, std::size_t i) {
  std::size_t slashes = 0;
  while (i > slashes && s[i - slashes - 1] == '\\') ++slashes;
  return slashes % 2 == 1;
}

std::size_t SkipBlanks(std::string_view s, std::size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i;
}

std::size_t SkipLineEnd(std::string_view s, std::size_t i) {
  if (i >= s.size()) return i;
  if (s[i] == '\n') return i + 1;
  if (s[i] == '\r') return i + 1 < s.size() && s[i + 1] == '\n' ? i + 2 : i + 1;
  return i;
}

// The link reference definitions a document may hold, and how many bytes of
// address and title each may give every link that uses it.
class References {
 public:
  explicit References(std::string_view s);

  // The bytes that a link with this label may copy.
  std::size_t Use(std::string_view label) const {
    LabelKey k = KeyOf(label);
    if (k.anything) return largest_;
    auto it = sizes_.find(k.key);
    return std::max(it == sizes_.end() ? std::size_t{0} : it->second, largestLoose_);
  }

 private:
  std::unordered_map<std::string, std::size_t> sizes_;
  std::size_t largest_ = 0;       // of all definitions
  std::size_t largestLoose_ = 0;  // of those whose labels may match anything
};

References::References(std::string_view s) {
  auto lineStart = [s](std::size_t i) {
    return i == 0 || s[i - 1] == '\n' || (s[i - 1] == '\r' && s[i] != '\n');
  };
  Forward blankLine(s, [&](std::size_t i) { return lineStart(i) && IsBlankLine(s, LineAt(s, i)); });
  Forward blank(s, [s](std::size_t i) { return IsSpace(s[i]); });
  Forward angle(s, [s](std::size_t i) { return s[i] == '>' || s[i] == '\n' || s[i] == '\r'; });
  auto closer = [s](char q) {
    return [s, q](std::size_t i) { return s[i] == q && !EscapedAt(s, i); };
  };
  Forward doubleQuote(s, closer('"')), singleQuote(s, closer('\'')), paren(s, closer(')'));
  // Definitions side by side without blanks share where their addresses end.
  std::size_t lastAddressEnd = std::string_view::npos, lastTitle = 0;

  // At most what the parser could take for the address and title after "]:".
  auto extent = [&](std::size_t at) {
    at = SkipBlanks(s, SkipLineEnd(s, SkipBlanks(s, at)));
    std::size_t end = at < s.size() && s[at] == '<' ? angle(at) : blank(at);
    if (end == lastAddressEnd) return end - at + lastTitle;
    lastAddressEnd = end;
    lastTitle = 0;
    std::size_t title = SkipBlanks(s, SkipLineEnd(s, SkipBlanks(s, end)));
    if (title < s.size() && (s[title] == '"' || s[title] == '\'' || s[title] == '(')) {
      std::size_t close = s[title] == '"'    ? doubleQuote(title + 1)
                          : s[title] == '\'' ? singleQuote(title + 1)
                                             : paren(title + 1);
      lastTitle = std::min({close, blankLine(title), s.size()}) - title;
    }
    return end - at + lastTitle;
  };

  std::size_t open = std::string_view::npos;
  for (std::size_t at = 0; at < s.size();) {
    Line l = LineAt(s, at);
    at = l.next;
    if (IsBlankLine(s, l) || ReadPrefix(s, l).startsBlock) open = std::string_view::npos;
    for (std::size_t i = l.start; i < l.end; ++i) {
      if (s[i] == '\\' && i + 1 < l.end && IsAsciiPunctuation(s[i + 1])) {
        ++i;
      } else if (s[i] == '[') {
        open = i;
      } else if (s[i] == ']') {
        if (open != std::string_view::npos && i + 1 < l.end && s[i + 1] == ':' &&
            i - open - 1 <= LongestLabel && s[open + 1] != '^') {
          std::size_t size = extent(i + 2);
          LabelKey k = KeyOf(s.substr(open + 1, i - open - 1));
          std::size_t& known = sizes_[k.key];
          known = std::max(known, size);
          largest_ = std::max(largest_, size);
          if (k.anything) largestLoose_ = std::max(largestLoose_, size);
        }
        open = std::string_view::npos;
      }
    }
  }
}

std::string Bytes(std::size_t n) {
  if (n >= (1u << 20) && n % (1u << 20) == 0) return std::to_string(n >> 20) + " MiB";
  return std::to_string(n) + " bytes";
}

// What the parser's nodes come from, for the message that refuses too many.
enum Kind { Marks, Brackets, Cells, Lines, Others, Kinds };
constexpr const char* KindNames[Kinds] = {
    "emphasis and strikethrough marks", "brackets", "table cells",
    "lines and the quotes and list items they start",
    "code marks, angle brackets, entities, escapes and addresses"};

// The nodes a character may cost the parser: itself and the text after it;
// three for an emphasis mark (with its place on the parser's stack) and for
// an e-mail address (its link, its text and the text behind).
std::pair<Kind, int> Weight(char c) {
  switch (c) {
    case '*':
    case '_':
    case '~':
      return {Marks, 3};
    case '[':
    case ']':
    case '!':
      return {Brackets, 2};
    case '|':
      return {Cells, 2};
    case '`':
    case '<':
    case '&':
    case '\\':
    case ':':
    case 'w':
      return {Others, 2};
    case '@':
      return {Others, 3};
    default:
      return {Others, 0};
  }
}

class Scan {
 public:
  Scan(std::string_view s, const MarkdownLimits& limits, Diagnostics& d)
      : s_(s), limits_(limits), d_(d) {}
  bool Run();

 private:
  bool ReadLine(Line l, const References& refs);
  // The line's text after its containers: the pieces it makes and the cells
  // it parts, with what its links, addresses and brackets cost.
  Count ReadText(Line l, std::size_t from, const References& refs, std::size_t& cells);
  // What the line costs as a row of a table or under a table's header.
  bool ReadRow(Line l, bool firstLine, std::size_t cells, Count& pieces);
  bool WithinBounds();
  void EndParagraph() {
    depth_ = 0;
    images_ = 0;
    open_ = std::string_view::npos;
    start_ = std::string_view::npos;
    cellsAbove_ = walkedAbove_ = 0;
  }
  bool Refuse(int line, const std::string& message) {
    AddError(d_, line, 0, message);
    return false;
  }
  bool TooManyCells(int line, std::size_t cells) {
    return Refuse(line, "a table row of " + std::to_string(cells) + " cells; tomec takes at most " +
                            std::to_string(limits_.tableCells) +
                            " in a row, far more than a page can show");
  }

  std::string_view s_;
  const MarkdownLimits& limits_;
  Diagnostics& d_;
  int line_ = 0;
  std::array<Count, Kinds> pieces_{};
  Count total_ = 0, nested_ = 0, references_ = 0, scans_ = 0, mail_ = 0, walks_ = 0, header_ = 0;
  std::size_t lastReference_ = 0;  // the bytes the last link to a reference copies
  // Within the paragraph being read.
  std::size_t start_ = std::string_view::npos;  // where it starts
  std::size_t depth_ = 0;
  Count images_ = 0;                           // image brackets opened, closed or not
  std::size_t open_ = std::string_view::npos;  // the last "[", while no "]" follows
  // What reading the paragraph as a table's header costs: its cells, and the
  // bytes walked back from each line to the pipe before it.
  Count cellsAbove_ = 0, walkedAbove_ = 0;
  std::size_t lastPipe_ = 0;
  // The table that a row of dashes may have begun, until a blank line.
  bool inTable_ = false;
  std::size_t columns_ = 0;
  std::size_t lastCells_ = 0;  // of the line before
};

bool Scan::Run() {
  if (s_.size() > limits_.bytes) {
    int line = 1;
    for (std::size_t at = 0; (at = LineAt(s_, at).next) <= limits_.bytes && at < s_.size();) ++line;
    return Refuse(line, "a Markdown source has at most " + Bytes(limits_.bytes) +
                            ", what its parser is given memory for, and this line goes past that");
  }
  References refs(s_);
  for (std::size_t at = 0; at < s_.size();) {
    Line l = LineAt(s_, at);
    at = l.next;
    ++line_;
    if (!ReadLine(l, refs)) return false;
  }
  return true;
}

bool Scan::ReadLine(Line l, const References& refs) {
  if (IsBlankLine(s_, l)) {
    EndParagraph();
    inTable_ = false;
    lastCells_ = 0;
    return true;
  }
  Prefix prefix = ReadPrefix(s_, l);
  if (prefix.startsBlock) EndParagraph();
  bool firstLine = start_ == std::string_view::npos;
  if (firstLine) start_ = lastPipe_ = l.start;
  depth_ = std::max(depth_, prefix.depth);
  pieces_[Lines] += 3 + prefix.pieces;

  std::size_t cells = 1;
  Count pieces = 3 + ReadText(l, prefix.end, refs, cells);
  if (!ReadRow(l, firstLine, cells, pieces)) return false;
  // Containers cost nothing for their depth: what is added inside them does.
  nested_ = Plus(nested_, Times(pieces, depth_));
  total_ = Plus(total_, pieces + prefix.pieces);
  return WithinBounds();
}

Count Scan::ReadText(Line l, std::size_t from, const References& refs, std::size_t& cells) {
  Count pieces = 0;
  // Web addresses in the word being read: how many, where they start, and the
  // closing parentheses that make the parser look again where each one ends.
  Count addresses = 0, starts = 0, parens = 0;
  bool bang = false;
  for (std::size_t i = from; i <= l.end; ++i) {
    char c = i < l.end ? s_[i] : ' ';
    if (IsSpace(c)) {
      scans_ = Plus(scans_, Times(addresses * i - starts, 1 + parens));
      addresses = starts = parens = 0;
      bang = false;
      continue;
    }
    auto [kind, weight] = Weight(c);
    pieces += weight;
    pieces_[kind] += weight;
    if (c == '\\' && i + 1 < l.end && IsAsciiPunctuation(s_[i + 1])) {
      ++i;
      bang = false;
      continue;
    }
    if (c == '[') {
      open_ = i;
      images_ += bang;
    } else if (c == ']') {
      walks_ = Plus(walks_, images_);
      if (open_ != std::string_view::npos && i - open_ - 1 <= LongestLabel) {
        lastReference_ = refs.Use(s_.substr(open_ + 1, i - open_ - 1));
        references_ = Plus(references_, lastReference_);
      }
      open_ = std::string_view::npos;
    } else if (c == '|') {
      ++cells;
    } else if (c == '@') {
      mail_ = Plus(mail_, l.end - i);
    } else if (c == ')') {
      ++parens;
    } else if ((c == ':' && s_.substr(i, 3) == "://") || (c == 'w' && s_.substr(i, 4) == "www.")) {
      ++addresses;
      starts += i;
    }
    bang = c == '!';
  }
  // Pipes at the ends of a row enclose its cells rather than part them.
  std::size_t first = from, last = l.end;
  while (first < last && IsSpace(s_[first])) ++first;
  while (last > first && IsSpace(s_[last - 1])) --last;
  if (cells > 1 && s_[first] == '|') --cells;
  if (cells > 1 && last > first + 1 && s_[last - 1] == '|' && !EscapedAt(s_, last - 1)) --cells;
  return pieces;
}

bool Scan::ReadRow(Line l, bool firstLine, std::size_t cells, Count& pieces) {
  bool underline = MayBeTableDelimiterRow(s_, l);
  if (underline && lastCells_ > limits_.tableCells) return TooManyCells(line_ - 1, lastCells_);
  if ((underline || inTable_) && cells > limits_.tableCells) return TooManyCells(line_, cells);
  if (underline && !firstLine) header_ = Plus(header_, cellsAbove_ + walkedAbove_ / 256);
  // The parser walks back from a line's first cell to the pipe before it.
  walkedAbove_ += l.start - lastPipe_;
  for (std::size_t i = l.start; i < l.end; ++i) {
    if (s_[i] == '|') {
      ++cellsAbove_;
      lastPipe_ = i;
    }
  }
  ++cellsAbove_;
  if (underline) {
    inTable_ = true;
    columns_ = std::max(cells, lastCells_);
  } else if (inTable_) {
    // The parser fills a short row up with empty cells, each a block of its own.
    pieces += 2 * columns_;
    pieces_[Cells] += 2 * columns_;
  }
  lastCells_ = cells;
  return true;
}

bool Scan::WithinBounds() {
  if (total_ > limits_.pieces) {
    std::size_t most = static_cast<std::size_t>(std::max_element(pieces_.begin(), pieces_.end()) -
                                                pieces_.begin());
    return Refuse(line_, "the Markdown up to here makes more than " +
                             std::to_string(limits_.pieces) +
                             " pieces for the parser to hold, most of them from " +
                             KindNames[most] + "; no book holds that much");
  }
  if (nested_ > limits_.nestedPieces) {
    return Refuse(line_, "markup nested " + std::to_string(depth_) +
                             " deep in quotes, lists and indents: the parser passes every level "
                             "for each piece it adds, more than " +
                             std::to_string(limits_.nestedPieces) + " steps up to here");
  }
  if (references_ > limits_.referenceBytes) {
    return Refuse(line_,
                  "links to references copy the reference's address and title each "
                  "time, more than " +
                      Bytes(limits_.referenceBytes) + " up to here (the last of them " +
                      Bytes(lastReference_) + ")");
  }
  if (scans_ > limits_.addressScans) {
    return Refuse(line_,
                  "web addresses (http://, www.) in text without blanks: the parser reads "
                  "on to the next blank for each, more than " +
                      Bytes(limits_.addressScans) + " up to here");
  }
  if (mail_ > limits_.mailCopies) {
    return Refuse(line_,
                  "e-mail addresses in long lines: the parser copies the rest of the line "
                  "behind each, more than " +
                      Bytes(limits_.mailCopies) + " up to here");
  }
  if (header_ > limits_.headerCells) {
    return Refuse(line_,
                  "rows of dashes and pipes that may underline a table's header: for "
                  "each the parser reads the whole paragraph above again, more than " +
                      std::to_string(limits_.headerCells) +
                      " cells up to here (a blank line above such a row ends the "
                      "paragraph)");
  }
  if (walks_ > limits_.imageWalks) {
    return Refuse(line_,
                  "open image brackets ('![') pile up: the parser passes over all of them "
                  "at each ']', more than " +
                      std::to_string(limits_.imageWalks) + " times up to here");
  }
  return true;
}

}  // namespace

bool WithinMarkdownLimits(std::string_view markdown, const MarkdownLimits& limits,
                          Diagnostics& diagnostics) {
  return Scan(markdown, limits, diagnostics).Run();
}

// --- The parser's memory --------------------------------------------------

// Cmark aborts the program when an allocation fails; its allocator here is a
// parser arena, whose jump passes only cmark's C frames and the arena's
// functions, none of which owns anything but the arena's memory.
struct ParsedMarkdown::Arena : ParserArena {
  bool reading = false;  // the lines are in; the parser reads what they hold
  cmark_parser* parser = nullptr;
  Arena* enclosing = nullptr;
};

namespace {

// The arena of the parse on this thread (one at a time): cmark's allocator
// takes no context.
thread_local ParsedMarkdown::Arena* current = nullptr;

void* Allocate(std::size_t count, std::size_t size) {
  return current->Allocate(count, size);
}
void* Reallocate(void* p, std::size_t size) {
  return current->Reallocate(p, size);
}
void Release(void* p) {
  current->Release(p);
}

cmark_mem Memory = {Allocate, Reallocate, Release};

// Alone in a function of its own, so that nothing with a destructor lives
// between the setjmp and a jump back to it.
cmark_node* ParseGuarded(ParsedMarkdown::Arena& a, const char* text, std::size_t size) {
  if (setjmp(a.out) != 0) return nullptr;
  a.guarded = true;
  a.parser = cmark_parser_new_with_mem(CMARK_OPT_VALIDATE_UTF8 | CMARK_OPT_FOOTNOTES, &Memory);
  for (const char* name : {"table", "strikethrough", "tasklist", "autolink"})
    cmark_parser_attach_syntax_extension(a.parser, cmark_find_syntax_extension(name));
  cmark_parser_feed(a.parser, text, size);
  a.reading = true;
  cmark_node* doc = cmark_parser_finish(a.parser);
  cmark_parser_free(a.parser);
  a.parser = nullptr;
  // Cmark copies a literal or an address into a string of its own when it is
  // first read.
  for (cmark_node* n = doc; n; n = NextNode(doc, n)) {
    cmark_node_get_literal(n);
    cmark_node_get_url(n);
  }
  a.guarded = false;
  return doc;
}

}  // namespace

cmark_node* NextNode(cmark_node* root, cmark_node* n) {
  if (cmark_node* child = cmark_node_first_child(n)) return child;
  for (; n && n != root; n = cmark_node_parent(n)) {
    if (cmark_node* next = cmark_node_next(n)) return next;
  }
  return nullptr;
}

ParsedMarkdown::ParsedMarkdown(std::string_view markdown, std::size_t budget)
    : arena_(std::make_unique<Arena>()) {
  arena_->budget = budget;
  arena_->enclosing = current;
  current = arena_.get();
  cmark_gfm_core_extensions_ensure_registered();
  document_ = ParseGuarded(*arena_, markdown.data(), markdown.size());
  if (document_) return;
  if (arena_->parser && !arena_->reading)
    failureLine_ = cmark_parser_get_line_number(arena_->parser);
  arena_->parser = nullptr;
  arena_->guarded = false;
  arena_->FreeAll();
  failure_ = arena_->exhausted ? "the system ran out of memory while the Markdown was parsed"
                               : "the Markdown needs more memory than tomec gives its parser (" +
                                     Bytes(budget) + ")";
}

ParsedMarkdown::~ParsedMarkdown() {
  if (document_) cmark_node_free(document_);
  arena_->FreeAll();
  current = arena_->enclosing;
}

}  // namespace tome
