#include "tomec/markdown.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <unordered_map>

#include "format/large_image.h"
#include "format/layout.h"
#include "tomec/front_matter.h"
#include "tomec/markdown_html.h"
#include "tomec/markdown_text.h"
#include "tomec/markup.h"

namespace tome {

namespace {

// Used when the front matter gives no margin. Settings then also writes it as a directive, so that
// the compiler and the wrapping here count with the same margin.
constexpr int DefaultMargin = 2;
constexpr std::size_t CodeIndent = 4;
constexpr std::size_t ListIndent = 2;
constexpr int HeadingLevels = 6;
// No dictionary packs text into less than a sixth of its size (an entry is at
// most six characters), so more text than this can never fit the two stores.
constexpr std::size_t MostText = DictionaryEntryCapacity * 2 * StoreSize;

// Taken in turn by the depth of bullet lists, so that a fourth level shows the first sign again.
constexpr std::u32string_view Bullets[] = {U"\u2022", U"-", U"\u00B7"};

// Node types that extensions add get their values at run time and cannot be case labels, so they
// are told apart by name.
bool Is(cmark_node* n, const char* type) {
  return std::strcmp(cmark_node_get_type_string(n), type) == 0;
}

// A null literal reads as empty text. The call is qualified because inside this namespace the
// plain name finds only this overload, which takes no string_view.
std::u32string Utf32(const char* s) {
  return s ? tome::Utf32(std::string_view(s)) : std::u32string();
}

std::u32string Digits(std::size_t n) {
  return tome::Utf32(std::to_string(n));
}

std::u32string Blanks(std::size_t n) {
  return std::u32string(n, U' ');
}

StyledText Styled(std::u32string_view chars, Style style = Style::Plain) {
  StyledText t;
  Append(t, chars, style);
  return t;
}

// Blanks collapsed, line breaks as blanks: the text of a menu entry or title.
std::u32string OneLine(std::u32string_view s) {
  // A blank is kept only after a character that is not one, which drops leading blanks and joins
  // runs: " a\t\n b " becomes "a b" once the last blank is removed below.
  std::u32string out;
  for (char32_t c : s) {
    if (c == '\n' || c == '\t') c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Layout recurses once per level of nesting; below this depth the text is
// read flat, so that no document can exhaust the stack.
constexpr int MaxNesting = 48;

// Counts one level for as long as it lives. The destructor takes the level back on every way out,
// including the early returns of Block and Inlines.
struct Nesting {
  explicit Nesting(int& d) : depth(++d) {}
  ~Nesting() { --depth; }
  int& depth;
};

// Whether a link's text is its address, give or take the scheme and a final "/".
bool ShowsAddress(std::u32string_view shown, std::u32string_view url) {
  for (std::u32string_view scheme : {U"https://", U"http://", U"mailto:", U""}) {
    if (!url.starts_with(scheme)) continue;
    std::u32string_view rest = url.substr(scheme.size());
    if (rest == shown || (rest.ends_with(U"/") && rest.substr(0, rest.size() - 1) == shown))
      return true;
  }
  return false;
}

// How each top-level heading is shown.
struct HeadingPlan {
  enum Kind { Title, Section, Unnamed, Line } kind = Line;
  std::u32string entry;
  int level = 1;  // its menu entry's, in a large image
};

// The headings' plan for the whole document, made before it is laid out.
struct HeadingsPlan {
  std::map<cmark_node*, HeadingPlan> headings;
  // The document's only # heading, when it comes first and the front matter
  // names no other title; else empty.
  std::u32string title;
  int titleLine = 0;
  // Text before the first heading is a section of its own, started by its first line.
  bool introduction = false;
  int sectionLevel = 0;  // the deepest level that starts sections, 0 for none
  int topSectionLevel = 0;
  std::size_t entryCapacity = header::MenuTextCapacity;
};

// A heading's text as the page shows it, without the marks of its links and
// notes, which the page numbers; nested deeper than MaxNesting, read flat.
void HeadingText(cmark_node* parent, CodePageFitter& fitter, int depth, std::u32string& out) {
  if (depth > MaxNesting) {
    for (cmark_node* n = NextNode(parent, parent); n; n = NextNode(parent, n)) {
      cmark_node_type type = cmark_node_get_type(n);
      if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE) {
        out += fitter.Fit(Utf32(cmark_node_get_literal(n)));
      } else if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK) {
        out += U' ';
      }
    }
    return;
  }
  for (cmark_node* n = cmark_node_first_child(parent); n; n = cmark_node_next(n)) {
    switch (cmark_node_get_type(n)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
        out += fitter.Fit(Utf32(cmark_node_get_literal(n)));
        break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK:
        out += U' ';
        break;
      case CMARK_NODE_HTML_INLINE:
        out += fitter.Fit(InlineHtmlText(Utf32(cmark_node_get_literal(n))));
        break;
      case CMARK_NODE_FOOTNOTE_REFERENCE:
        break;
      case CMARK_NODE_IMAGE: {
        std::u32string alt;
        HeadingText(n, fitter, depth + 1, alt);
        out += U"[" + (alt.empty() ? U"image" : alt) + U"]";
        break;
      }
      default:
        HeadingText(n, fitter, depth + 1, out);
        break;
    }
  }
}

// A heading's text cut to what the menu shows, with a warning when it is.
std::u32string MenuEntry(const std::u32string& text, std::size_t capacity, int line,
                         Diagnostics& diags) {
  std::u32string entry = text;
  if (!CutAtWord(entry, capacity)) return entry;
  AddWarning(
      diags, line, 0,
      "the menu entry " + QuotedSource(text) + " is cut to " + std::to_string(capacity) +
          " characters" +
          (capacity == ThreeColumnWidth ? ", as a menu of 33 entries or more has three columns"
                                        : "") +
          ": " + QuotedSource(entry));
  return entry;
}

class Layout {
 public:
  explicit Layout(const MarkdownOptions& options) : options_(options) {}
  MarkdownSource Run(std::string_view markdown);

 private:
  // The prefix one enclosing block puts before its lines: first for the line that carries its
  // first text, rest for the others. Both must be equally wide, since Available measures only
  // rest.
  struct Margin {
    StyledText first, rest;
    bool used = false;
  };

  void Settings(const FrontMatter& fm);
  void Title();
  void DefaultInfo();
  // The plan is a pass of its own, made before the page: it reads the
  // headings' text by itself, and lays out the text before the first on a
  // layout of its own whose output goes nowhere, so that what the page
  // replaces, numbers and warns of is counted once.
  static HeadingsPlan PlanHeadings(cmark_node* doc, const MarkdownOptions& options,
                                   const std::u32string& title, Diagnostics& diags);
  struct TopHeading {
    cmark_node* node;
    int level;
    std::u32string text;
  };
  static void PlanSections(HeadingsPlan& plan, const std::vector<TopHeading>& all,
                           const int (&counts)[HeadingLevels + 1], bool large, Diagnostics& diags);
  bool ShowsTextBefore(cmark_node* doc, cmark_node* heading, cmark_node* title);
  void IntroductionEntry(bool titled);

  void Blocks(cmark_node* parent, bool tight);
  void Block(cmark_node* n, bool tight);
  void Heading(cmark_node* n);
  void Paragraph(const StyledText& text, int origin);
  void CodeBlock(cmark_node* n, bool tight);
  void CodeLines(std::u32string_view code, int origin);
  void List(cmark_node* n, bool tight);
  void Quote(cmark_node* n, bool tight);
  void Table(cmark_node* n);
  void HtmlBlock(cmark_node* n);

  void Inlines(cmark_node* parent, Style style, StyledText& out);
  // The text of a subtree nested too deep to lay out, read without recursion.
  void Flat(cmark_node* parent, Style style, StyledText& out);
  void Link(cmark_node* n, Style style, StyledText& out);
  void NoteMark(cmark_node* n, StyledText& out);
  std::u32string Fit(const char* utf8) { return Fit(Utf32(utf8)); }
  std::u32string Fit(std::u32string_view text) { return fitter_.Fit(text); }
  void DroppedHtml(int line);

  void Emit(const StyledText& text, int origin, bool pageMark = false);
  void EmitDirective(const std::string& line, int origin);
  void Separate(int origin);
  void FlushNotes(int origin);
  void FlushLinks(int origin);
  // Notes come before links because laying out a note's text can add links, which then still get
  // into this section's list.
  void FlushSection(int origin) {
    FlushNotes(origin);
    FlushLinks(origin);
  }
  std::size_t Available() const;

  const MarkdownOptions& options_;
  CodePageFitter fitter_;
  MarkdownSource out_;
  bool stopped_ = false;
  bool lastBlank_ = true;
  int bookLines_ = 0;
  std::size_t textChars_ = 0;
  int margin_ = DefaultMargin;
  std::u32string title_;
  std::u32string fullTitle_;  // before it is cut to fit the top row
  int titleLine_ = 0;
  bool headingsGiven_ = false;
  bool infoGiven_ = false;
  std::u32string file_;  // the source's file name, without its folders
  std::vector<Margin> margins_;
  int bulletDepth_ = 0;
  HeadingsPlan plan_;
  int sectionsStarted_ = 0;
  int levelGiven_ = 1;  // the .level the source stands at
  bool introductionPending_ = false;
  std::u32string introductionEntry_;
  bool textShown_ = false;  // a line with text on it is laid out
  struct LinkTarget {
    std::u32string url;
    int line;
  };
  std::vector<LinkTarget> links_;  // this section's, in the order of their numbers
  std::unordered_map<std::u32string, std::size_t> linkNumbers_;
  // The parser numbers footnotes through the document and puts their texts
  // at its end, in that order; a section numbers its own from 1, as its links.
  std::vector<cmark_node*> noteTexts_;
  std::vector<std::size_t> notes_;  // this section's, as indexes into noteTexts_
  std::unordered_map<std::size_t, std::size_t> noteNumbers_;
  // Every link's target, for the book's link tags, and the anchors the next
  // line gives: a heading's GitHub id, or a footnote's.
  std::vector<std::u32string> linkTargets_;
  std::unordered_map<std::u32string, uint32_t> linkIds_;
  std::vector<std::u32string> pendingAnchors_;
  std::unordered_map<std::u32string, int> headingIds_;  // how often each was given
  int noteFlushes_ = 0;
  uint32_t LinkId(const std::u32string& target);
  void MarkLink(StyledText& text, std::size_t from, const std::u32string& target);
  std::u32string NoteAnchor(std::size_t number) const {
    return U"^" + Digits(static_cast<std::size_t>(noteFlushes_ + 1)) + U"-" + Digits(number);
  }
  int blockLine_ = 0;  // the line of the block whose inlines are read
  int depth_ = 0;      // blocks and inlines being laid out, one inside the other
  bool nestingWarned_ = false;
  int htmlDropped_ = 0;
  int htmlLine_ = 0;
};

// Columns left for text beside the margin and all prefixes. At width 80 with margin 2, a top-level
// bullet's prefix of four characters leaves 74. Deep nesting never gets less than half of
// MinMarkdownWidth, so such lines may pass the width; testing by addition also keeps the unsigned
// subtraction from wrapping round.
std::size_t Layout::Available() const {
  std::size_t used = static_cast<std::size_t>(margin_);
  for (const Margin& m : margins_) used += m.rest.size();
  std::size_t width = static_cast<std::size_t>(options_.width);
  return used + MinMarkdownWidth / 2 < width ? width - used : MinMarkdownWidth / 2;
}

// Source lines and origins must grow together, one origin for each line, because CompileMarkdown
// finds the origin by line number.
void Layout::EmitDirective(const std::string& line, int origin) {
  if (stopped_) return;
  out_.source += line + "\n";
  out_.origins.push_back(origin);
}

void Layout::Emit(const StyledText& text, int origin, bool pageMark) {
  if (stopped_) return;
  if (!text.empty()) textShown_ = true;
  if (introductionPending_) {
    introductionPending_ = false;
    ++sectionsStarted_;
    EmitDirective(".section " + Utf8(introductionEntry_), origin);
  }
  StyledText line;
  for (Margin& m : margins_) {
    const StyledText& prefix = m.used || text.empty() ? m.rest : m.first;
    line.insert(line.end(), prefix.begin(), prefix.end());
    if (!text.empty()) m.used = true;
  }
  line.insert(line.end(), text.begin(), text.end());
  // Past what the classic image holds, the layout stops, to be made again for a large one.
  textChars_ += line.size() + 1;
  if (!options_.large && (++bookLines_ > MaxLines || textChars_ > MostText)) {
    stopped_ = out_.large = true;
    return;
  }
  out_.source += SourceLineFor(line, pageMark, linkTargets_, pendingAnchors_) + "\n";
  pendingAnchors_.clear();
  out_.origins.push_back(origin);
  lastBlank_ = PlainChars(line).find_first_not_of(U" \u2502") == std::u32string::npos;
}

// Blocks may ask for this both before and after one another; two blank lines in a row never come
// from here.
void Layout::Separate(int origin) {
  if (!lastBlank_) Emit({}, origin);
}

void Layout::Paragraph(const StyledText& text, int origin) {
  for (const StyledText& line : Wrap(text, Available())) Emit(line, origin);
}

void Layout::DroppedHtml(int line) {
  if (htmlDropped_++ == 0) htmlLine_ = line;
}

uint32_t Layout::LinkId(const std::u32string& target) {
  auto [at, added] = linkIds_.try_emplace(target, static_cast<uint32_t>(linkTargets_.size() + 1));
  if (added) linkTargets_.push_back(target);
  return at->second;
}

void Layout::MarkLink(StyledText& text, std::size_t from, const std::u32string& target) {
  uint32_t id = LinkId(target);
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i].c != '\n') text[i].link = id;
  }
}

void Layout::Link(cmark_node* n, Style style, StyledText& out) {
  StyledText inner;
  Inlines(n, style, inner);
  std::u32string url = Fit(cmark_node_get_url(n));
  std::u32string shown = PlainChars(inner);
  std::size_t from = out.size();
  out.insert(out.end(), inner.begin(), inner.end());
  // A place in this document, or an address with a scheme, can be followed;
  // a relative address leads to nothing the book holds.
  if ((url.size() > 1 && url[0] == '#') || IsOutsideAddress(url)) MarkLink(out, from, url);
  // An address shown as itself needs no note, nor does a place in this document.
  if (url.empty() || url[0] == '#' || ShowsAddress(shown, url)) return;
  auto [at, added] = linkNumbers_.try_emplace(url, links_.size() + 1);
  int line = cmark_node_get_start_line(n);
  if (added) links_.push_back({url, line > 0 ? line : blockLine_});
  Append(out, U"[" + Digits(at->second) + U"]", Style::Plain);
}

// The footnote a reference names, or noteTexts_.size() when it names none.
std::size_t NoteIndex(cmark_node* n, std::size_t notes) {
  // The parser leaves the footnote's number, counted from 1, as the reference's literal. With 12
  // notes, "12" gives index 11, while "0", "13", an empty or a null literal give 12, meaning none.
  const char* number = cmark_node_get_literal(n);
  std::size_t i = 0;
  for (const char* c = number ? number : ""; *c; ++c) {
    // Stopping as soon as the value passes the count keeps a long row of digits from overflowing.
    if (*c < '0' || *c > '9' || i > notes) return notes;
    i = i * 10 + static_cast<std::size_t>(*c - '0');
  }
  return i >= 1 && i <= notes ? i - 1 : notes;
}

void Layout::NoteMark(cmark_node* n, StyledText& out) {
  std::size_t note = NoteIndex(n, noteTexts_.size());
  if (note == noteTexts_.size()) return;
  auto [at, added] = noteNumbers_.try_emplace(note, notes_.size() + 1);
  if (added) notes_.push_back(note);
  std::size_t from = out.size();
  Append(out, U"[^" + Digits(at->second) + U"]", Style::Plain);
  MarkLink(out, from, U"#" + NoteAnchor(at->second));
}

void Layout::Flat(cmark_node* parent, Style style, StyledText& out) {
  if (!nestingWarned_) {
    nestingWarned_ = true;
    AddWarning(out_.diagnostics, blockLine_, 0,
               "Markdown nested deeper than " + std::to_string(MaxNesting) +
                   " levels is shown as plain text from here on");
  }
  for (cmark_node* n = NextNode(parent, parent); n; n = NextNode(parent, n)) {
    cmark_node_type type = cmark_node_get_type(n);
    if (type == CMARK_NODE_FOOTNOTE_REFERENCE) {
      NoteMark(n, out);
    } else if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE ||
               type == CMARK_NODE_CODE_BLOCK) {
      std::u32string text = Fit(cmark_node_get_literal(n));
      std::replace(text.begin(), text.end(), U'\t', U' ');
      std::replace(text.begin(), text.end(), U'\n', U' ');
      Append(out, text, style);
    } else if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK ||
               (type & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK) {
      Append(out, U" ", style);
    }
  }
}

// Appends the children's text to out. Emphasis replaces the style instead of adding to it, so bold
// inside italic is just bold, and code is code whatever surrounds it. As style is passed by value,
// the outer one is back after each child.
void Layout::Inlines(cmark_node* parent, Style style, StyledText& out) {
  Nesting nesting(depth_);
  if (depth_ > MaxNesting) return Flat(parent, style, out);
  for (cmark_node* n = cmark_node_first_child(parent); n; n = cmark_node_next(n)) {
    switch (cmark_node_get_type(n)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE: {
        // A tab in running text would take eight columns the wrapping did not count.
        std::u32string text = Fit(cmark_node_get_literal(n));
        std::replace(text.begin(), text.end(), U'\t', U' ');
        Append(out, text, cmark_node_get_type(n) == CMARK_NODE_CODE ? Style::Code : style);
        break;
      }
      case CMARK_NODE_SOFTBREAK:
        Append(out, U" ", style);
        break;
      case CMARK_NODE_LINEBREAK:
        // Kept as a line break for Wrap. Heading and Table, which need their text on one line,
        // turn it into a blank.
        Append(out, U"\n", style);
        break;
      case CMARK_NODE_HTML_INLINE: {
        DroppedHtml(blockLine_);
        Append(out, Fit(InlineHtmlText(Utf32(cmark_node_get_literal(n)))), style);
        break;
      }
      case CMARK_NODE_EMPH:
        Inlines(n, Style::Italic, out);
        break;
      case CMARK_NODE_STRONG:
        Inlines(n, Style::Bold, out);
        break;
      case CMARK_NODE_LINK:
        Link(n, style, out);
        break;
      case CMARK_NODE_FOOTNOTE_REFERENCE:
        NoteMark(n, out);
        break;
      case CMARK_NODE_IMAGE: {
        StyledText alt;
        // The children of an image are its description, shown in brackets. Without one it reads
        // [image]; the address is not shown.
        Inlines(n, style, alt);
        if (alt.empty()) Append(alt, U"image", style);
        Append(out, U"[", style);
        out.insert(out.end(), alt.begin(), alt.end());
        Append(out, U"]", style);
        break;
      }
      default:  // strikethrough, and anything else that holds text
        Inlines(n, style, out);
        break;
    }
  }
}

void Layout::FlushNotes(int origin) {
  if (notes_.empty() || stopped_) return;
  // Notes may refer to further notes, which this section then shows too: the
  // numbers are counted first, so that the texts line up.
  std::vector<std::size_t> all = notes_;
  bool loose = false;  // a note of several blocks: blank lines between all
  std::vector<bool> seen(noteTexts_.size());
  for (std::size_t note : all) seen[note] = true;
  for (std::size_t i = 0; i < all.size(); ++i) {
    cmark_node* first = cmark_node_first_child(noteTexts_[all[i]]);
    loose = loose || (first && cmark_node_next(first));
    cmark_node* root = noteTexts_[all[i]];
    for (cmark_node* n = root; n; n = NextNode(root, n)) {
      if (cmark_node_get_type(n) != CMARK_NODE_FOOTNOTE_REFERENCE) continue;
      std::size_t note = NoteIndex(n, noteTexts_.size());
      if (note < noteTexts_.size() && !seen[note]) {
        seen[note] = true;
        all.push_back(note);
      }
    }
  }
  Separate(origin);
  std::size_t widest = std::to_string(all.size()).size();
  for (std::size_t i = 0; i < notes_.size() && !stopped_; ++i) {
    cmark_node* text = noteTexts_[notes_[i]];
    if (loose) Separate(cmark_node_get_start_line(text));
    std::u32string number = Digits(i + 1);
    std::u32string marker = Blanks(widest - number.size()) + U"[^" + number + U"] ";
    margins_.push_back({Styled(marker), Styled(Blanks(marker.size()))});
    pendingAnchors_.push_back(NoteAnchor(i + 1));
    cmark_node* first = cmark_node_first_child(text);
    for (cmark_node* c = first; c && !stopped_; c = cmark_node_next(c)) Block(c, c == first);
    if (!margins_.back().used) Emit(Styled(U" "), cmark_node_get_start_line(text));
    margins_.pop_back();
  }
  notes_.clear();
  noteNumbers_.clear();
  ++noteFlushes_;
}

void Layout::FlushLinks(int origin) {
  if (links_.empty()) return;
  Separate(origin);
  // Numbers right-aligned, so that the addresses line up.
  std::size_t widest = std::to_string(links_.size()).size();
  for (std::size_t i = 0; i < links_.size(); ++i) {
    std::u32string number = Digits(i + 1);
    StyledText entry = Styled(Blanks(widest - number.size()) + U"[" + number + U"] ");
    std::size_t from = entry.size();
    Append(entry, links_[i].url, Style::Plain);
    if (IsOutsideAddress(links_[i].url)) MarkLink(entry, from, links_[i].url);
    Emit(entry, links_[i].line ? links_[i].line : origin);
  }
  links_.clear();
  linkNumbers_.clear();
}

void Layout::Heading(cmark_node* n) {
  int origin = cmark_node_get_start_line(n);
  int level = cmark_node_get_heading_level(n);
  auto planned = plan_.headings.find(n);
  HeadingPlan::Kind kind =
      planned == plan_.headings.end() ? HeadingPlan::Line : planned->second.kind;
  bool section = kind == HeadingPlan::Section || kind == HeadingPlan::Unnamed;
  Style style = kind == HeadingPlan::Line && level > std::max(plan_.sectionLevel, 1) + 1
                    ? Style::Italic
                    : Style::Bold;
  if (section) {
    if (sectionsStarted_++ > 0) FlushSection(origin);
    Separate(origin);
    if (options_.large && planned->second.level != levelGiven_) {
      levelGiven_ = planned->second.level;
      EmitDirective(".level " + std::to_string(levelGiven_), origin);
    }
    EmitDirective(
        kind == HeadingPlan::Unnamed ? ".section" : ".section " + Utf8(planned->second.entry),
        origin);
  } else {
    Separate(origin);
  }
  // Read after the section starts, so that its links are this section's.
  StyledText text;
  Inlines(n, style, text);
  // GitHub's ids: a repeated one gets -1, -2 ...
  std::u32string id = HeadingId(PlainChars(text));
  int seen = headingIds_[id]++;
  if (seen > 0) id += U"-" + Digits(static_cast<std::size_t>(seen));
  if (!id.empty()) pendingAnchors_.push_back(id);
  for (StyledChar& c : text) {
    if (c.c == '\n') c.c = ' ';
  }
  std::vector<StyledText> lines = Wrap(text, Available());
  std::size_t widest = 0;
  for (const StyledText& line : lines) widest = std::max(widest, line.size());
  if (kind == HeadingPlan::Title) {
    std::size_t room = Available();
    for (StyledText& line : lines)
      line.insert(line.begin(), (room - std::min(room, line.size())) / 2, {});
    StyledText rule = Styled(Blanks((room - std::min(room, widest)) / 2));
    Append(rule, std::u32string(widest, U'\u2550'), Style::Plain);
    lines.push_back(rule);
  } else if (section && level <= plan_.topSectionLevel) {
    lines.push_back(Styled(std::u32string(widest, U'\u2500')));
  }
  for (std::size_t i = 0; i < lines.size(); ++i) Emit(lines[i], origin, section && i == 0);
}

void Layout::CodeBlock(cmark_node* n, bool tight) {
  std::u32string code = Fit(cmark_node_get_literal(n));
  int fenceLength = 0, fenceOffset = 0;
  char fenceChar = 0;
  bool fenced = cmark_node_get_fenced(n, &fenceLength, &fenceOffset, &fenceChar) != 0;
  int origin = cmark_node_get_start_line(n) + (fenced ? 1 : 0);
  if (code.empty()) return;
  if (code.back() == '\n') code.pop_back();
  if (!tight) Separate(origin);
  CodeLines(code, origin);
}

void Layout::CodeLines(std::u32string_view code, int origin) {
  std::size_t start = 0;
  while (start <= code.size() && !stopped_) {
    std::size_t end = std::min(code.find('\n', start), code.size());
    std::size_t next = end + 1;
    // Trailing blanks show nothing, but past the right edge they would earn a "»".
    while (end > start && (code[end - 1] == ' ' || code[end - 1] == '\t')) --end;
    StyledText line;
    if (end > start) {
      line = Styled(Blanks(CodeIndent));
      Append(line, code.substr(start, end - start), Style::Code);
    }
    Emit(line, origin++);
    start = next;
  }
}

void Layout::List(cmark_node* n, bool tight) {
  if (!tight) Separate(cmark_node_get_start_line(n));
  bool listTight = cmark_node_get_list_tight(n) != 0;
  bool ordered = cmark_node_get_list_type(n) == CMARK_ORDERED_LIST;
  int number = cmark_node_get_list_start(n);
  std::u32string delim = cmark_node_get_list_delim(n) == CMARK_PAREN_DELIM ? U")" : U".";
  int items = 0;
  for (cmark_node* item = cmark_node_first_child(n); item; item = cmark_node_next(item)) ++items;
  // The width of the last number in the list. Three items from 9 end at 11, so the first is marked
  // " 9." and its text lines up with that of "10." and "11.".
  std::size_t numberWidth = std::to_string(number + std::max(items - 1, 0)).size();
  // Indented from the page's text, but not again inside a list item or a quote.
  std::size_t indent = margins_.empty() ? ListIndent : 0;
  // The depth counts enclosing bullet lists only; a numbered list in between does not change the
  // sign.
  std::u32string bullet(Bullets[static_cast<std::size_t>(bulletDepth_) % std::size(Bullets)]);
  if (!ordered) ++bulletDepth_;
  for (cmark_node* item = cmark_node_first_child(n); item && !stopped_;
       item = cmark_node_next(item)) {
    std::u32string marker = bullet;
    if (ordered) {
      std::u32string digits = Digits(number++);
      marker = Blanks(numberWidth - std::min(numberWidth, digits.size())) + digits + delim;
    }
    marker = Blanks(indent) + marker + U" ";
    if (Is(item, "tasklist"))
      marker += cmark_gfm_extensions_get_tasklist_item_checked(item) ? U"[x] " : U"[ ] ";
    margins_.push_back({Styled(marker), Styled(Blanks(marker.size()))});
    // In a loose list each item's blocks ask for a blank line first, which is what parts the
    // items. It does not use up the marker, which still stands beside the item's first text.
    Blocks(item, listTight);
    // An empty item shows its marker alone; as for notes, the blank makes Emit take the first
    // prefix.
    if (!margins_.back().used) Emit(Styled(U" "), cmark_node_get_start_line(item));
    margins_.pop_back();
  }
  if (!ordered) --bulletDepth_;
}

// The blank line above the quote is emitted before the bar is pushed and so carries no bar of this
// quote. Blank lines between its blocks do, as first and rest are the same.
void Layout::Quote(cmark_node* n, bool tight) {
  if (!tight) Separate(cmark_node_get_start_line(n));
  std::u32string bar = Blanks(margins_.empty() ? ListIndent : 0) + U"\u2502 ";
  margins_.push_back({Styled(bar), Styled(bar)});
  // Its first block stands on the quote's first line.
  for (cmark_node* c = cmark_node_first_child(n); c && !stopped_; c = cmark_node_next(c))
    Block(c, tight && c == cmark_node_first_child(n));
  margins_.pop_back();
}

// Reads all cells first, as the borders need the final column widths, then draws the rows. Lines
// go straight to Emit without wrapping, so a wide table can pass the page's width.
void Layout::Table(cmark_node* n) {
  std::size_t columns = cmark_gfm_extensions_get_table_columns(n);
  const uint8_t* aligns = cmark_gfm_extensions_get_table_alignments(n);
  struct Row {
    std::vector<StyledText> cells;
    bool header;
    int origin;
  };
  std::vector<Row> rows;
  // At least 1, so that a column of empty cells still has a visible width.
  std::vector<std::size_t> widths(columns, 1);
  for (cmark_node* r = cmark_node_first_child(n); r; r = cmark_node_next(r)) {
    Row row{{}, cmark_gfm_extensions_get_table_row_is_header(r) != 0, cmark_node_get_start_line(r)};
    for (cmark_node* c = cmark_node_first_child(r); c && row.cells.size() < columns;
         c = cmark_node_next(c)) {
      StyledText cell;
      Inlines(c, row.header ? Style::Bold : Style::Plain, cell);
      for (StyledChar& ch : cell) {
        if (ch.c == '\n') ch.c = ' ';
      }
      widths[row.cells.size()] = std::max(widths[row.cells.size()], cell.size());
      row.cells.push_back(std::move(cell));
    }
    // Fills a short row with empty cells, so that the drawing can index every column.
    row.cells.resize(columns);
    rows.push_back(std::move(row));
  }
  auto border = [&](char32_t left, char32_t middle, char32_t right) {
    std::u32string line(1, left);
    for (std::size_t c = 0; c < columns; ++c) {
      // Two more than the widest cell, for the blank on each side of it.
      line += std::u32string(widths[c] + 2, U'\u2500');
      line += c + 1 < columns ? middle : right;
    }
    return Styled(line);
  };
  int origin = cmark_node_get_start_line(n);
  Emit(border(U'\u250C', U'\u252C', U'\u2510'), origin);
  for (const Row& row : rows) {
    StyledText line = Styled(U"\u2502");
    for (std::size_t c = 0; c < columns; ++c) {
      std::size_t room = widths[c] - row.cells[c].size();
      char align = aligns ? static_cast<char>(aligns[c]) : 'l';
      // A cell of 4 in a column of 7 has room 3. Centred, it gets 2 blanks before and 3 after;
      // left-aligned 1 and 4; right-aligned 4 and 1. Each way the total is 9, as in the border.
      std::size_t before = align == 'r' ? room : align == 'c' ? room / 2 : 0;
      Append(line, Blanks(before + 1), Style::Plain);
      line.insert(line.end(), row.cells[c].begin(), row.cells[c].end());
      Append(line, Blanks(room - before + 1) + U"\u2502", Style::Plain);
    }
    Emit(line, row.origin);
    if (row.header) Emit(border(U'\u251C', U'\u253C', U'\u2524'), row.origin);
  }
  Emit(border(U'\u2514', U'\u2534', U'\u2518'), origin);
}

void Layout::HtmlBlock(cmark_node* n) {
  int origin = cmark_node_get_start_line(n);
  DroppedHtml(origin);
  for (const HtmlText& part : BlockHtmlText(Utf32(cmark_node_get_literal(n)))) {
    std::u32string text = Fit(part.text);
    if (text.empty()) continue;
    Separate(origin + part.line);
    if (part.preformatted) {
      CodeLines(text, origin + part.line);
    } else {
      Paragraph(Styled(text), origin + part.line);
    }
  }
}

void Layout::Block(cmark_node* n, bool tight) {
  int origin = cmark_node_get_start_line(n);
  // Set before the children are read, because inline HTML, links and the nesting warning fall back
  // on this line.
  blockLine_ = origin;
  // Blocks and inlines share one count, since both recurse on the same stack.
  Nesting nesting(depth_);
  if (depth_ > MaxNesting) {
    StyledText text;
    Flat(n, Style::Plain, text);
    return Paragraph(text, origin);
  }
  switch (cmark_node_get_type(n)) {
    case CMARK_NODE_PARAGRAPH: {
      if (!tight) Separate(origin);
      StyledText text;
      Inlines(n, Style::Plain, text);
      return Paragraph(text, origin);
    }
    case CMARK_NODE_HEADING:
      return Heading(n);
    case CMARK_NODE_CODE_BLOCK:
      return CodeBlock(n, tight);
    case CMARK_NODE_LIST:
      return List(n, tight);
    case CMARK_NODE_BLOCK_QUOTE:
      return Quote(n, tight);
    case CMARK_NODE_HTML_BLOCK:
      return HtmlBlock(n);
    case CMARK_NODE_FOOTNOTE_DEFINITION:
      return;  // shown where the section that refers to it ends
    case CMARK_NODE_THEMATIC_BREAK:
      Separate(origin);
      return Emit(Styled(std::u32string(Available(), U'\u2500')), origin);
    default:
      if (Is(n, "table")) {
        Separate(origin);
        return Table(n);
      }
      // Any other kind of block is laid out through its children, with the same spacing.
      return Blocks(n, tight);
  }
}

void Layout::Blocks(cmark_node* parent, bool tight) {
  for (cmark_node* n = cmark_node_first_child(parent); n && !stopped_; n = cmark_node_next(n))
    Block(n, tight);
}

HeadingsPlan Layout::PlanHeadings(cmark_node* doc, const MarkdownOptions& options,
                                  const std::u32string& title, Diagnostics& diags) {
  HeadingsPlan plan;
  CodePageFitter uncounted;
  std::vector<TopHeading> all;
  int counts[HeadingLevels + 1] = {};
  for (cmark_node* n = cmark_node_first_child(doc); n; n = cmark_node_next(n)) {
    if (cmark_node_get_type(n) != CMARK_NODE_HEADING) continue;
    std::u32string text;
    HeadingText(n, uncounted, 1, text);
    TopHeading h{n, std::clamp(cmark_node_get_heading_level(n), 1, HeadingLevels), OneLine(text)};
    // A heading without text can name no section.
    if (h.text.empty()) continue;
    ++counts[h.level];
    all.push_back(std::move(h));
  }
  // The only # heading, if it comes first, is the title, unless the front
  // matter names another.
  cmark_node* titleNode = nullptr;
  if (!all.empty() && all[0].level == 1 && counts[1] == 1 &&
      (title.empty() || title == all[0].text)) {
    if (title.empty()) {
      plan.title = all[0].text;
      plan.titleLine = cmark_node_get_start_line(all[0].node);
    }
    titleNode = all[0].node;
    plan.headings[titleNode].kind = HeadingPlan::Title;
    all.erase(all.begin());
    counts[1] = 0;
  }
  Layout reading(options);
  plan.introduction = !all.empty() && reading.ShowsTextBefore(doc, all[0].node, titleNode);
  PlanSections(plan, all, counts, options.large, diags);
  return plan;
}

// Whether the blocks before the heading, the title aside, show a line.
bool Layout::ShowsTextBefore(cmark_node* doc, cmark_node* heading, cmark_node* title) {
  for (cmark_node* n = cmark_node_first_child(doc); n != heading && !textShown_ && !stopped_;
       n = cmark_node_next(n)) {
    if (n != title) Block(n, false);
  }
  return textShown_;
}

void Layout::PlanSections(HeadingsPlan& plan, const std::vector<TopHeading>& all,
                          const int (&counts)[HeadingLevels + 1], bool large, Diagnostics& diags) {
  // The deepest level whose headings, with those above, all fit the menu; a
  // large image's menu holds them all.
  int intro = plan.introduction ? 1 : 0;
  int total = intro, shallowest = 0;
  for (int level = 1; level <= HeadingLevels; ++level) {
    if (counts[level] == 0) continue;
    if (shallowest == 0) shallowest = level;
    total += counts[level];
    if (total <= MaxMenuEntries || large) plan.sectionLevel = level;
  }
  if (plan.sectionLevel == 0) plan.sectionLevel = shallowest;
  plan.topSectionLevel = shallowest;
  int sections = intro;
  for (const TopHeading& h : all) sections += h.level <= plan.sectionLevel;
  if (sections < 2) {
    plan.sectionLevel = 0;
    plan.introduction = false;
    return;
  }
  if (large) {
    plan.entryCapacity = MaxMenuTextLength;
    for (const TopHeading& h : all) {
      HeadingPlan& p = plan.headings[h.node];
      p.kind = HeadingPlan::Section;
      p.level = h.level - shallowest + 1;
      p.entry = MenuEntry(h.text, plan.entryCapacity, cmark_node_get_start_line(h.node), diags);
    }
    return;
  }
  // The three-column menu that 33 entries or more get shows 22 characters of each.
  plan.entryCapacity = std::min(sections, MaxMenuEntries) >= ThreeColumnEntries
                           ? ThreeColumnWidth
                           : header::MenuTextCapacity;
  int made = intro;
  for (const TopHeading& h : all) {
    if (h.level > plan.sectionLevel) continue;
    int line = cmark_node_get_start_line(h.node);
    HeadingPlan& p = plan.headings[h.node];
    if (made == MaxMenuEntries) {
      AddWarning(
          diags, line, 0,
          "the contents menu holds 56 entries and this document has " +
              std::to_string(sections - intro) + " headings of level " +
              std::to_string(plan.sectionLevel) +
              ": from here on they start sections without entries (+ and - reach them)" +
              (sections > MaxSections ? ", and after 140 sections they are only lines" : ""));
    }
    if (made >= MaxSections) continue;
    p.kind = made++ < MaxMenuEntries ? HeadingPlan::Section : HeadingPlan::Unnamed;
    if (p.kind == HeadingPlan::Unnamed) continue;
    p.entry = MenuEntry(h.text, plan.entryCapacity, line, diags);
  }
}

void Layout::Settings(const FrontMatter& fm) {
  std::string ignored;
  int ignoredLine = 0;
  bool marginGiven = false;
  for (const FrontMatterEntry& e : fm.entries) {
    auto value = [&](std::size_t i) { return Utf8(fitter_.Fit(e.values[i].text)); };
    if (e.key == "title" && !e.values.empty()) {
      title_ = fitter_.Fit(OneLine(e.values[0].text));
      titleLine_ = e.line;
    } else if (e.key == "margin" || e.key == "scheme" || e.key == "menu-style") {
      std::string v = e.values.empty() ? "" : value(0);
      EmitDirective("." + e.key + (v.empty() ? "" : " " + v), e.line);
      if (e.key == "margin") {
        marginGiven = true;
        // The compiler judges the number; the layout needs it only when it is sound.
        if (!v.empty() && v.size() <= 2 && v.find_first_not_of("0123456789") == std::string::npos)
          margin_ = std::stoi(v);
      }
    } else if (e.key == "help" && !e.values.empty()) {
      EmitDirective(".helpdoc " + Utf8(e.values[0].text), e.line);
    } else if (e.key == "info" || e.key == "headings") {
      headingsGiven_ = headingsGiven_ || e.key == "headings";
      infoGiven_ = infoGiven_ || e.key == "info";
      for (std::size_t i = 0; i < e.values.size(); ++i) {
        std::string v = value(i);
        EmitDirective((e.key == "info" ? ".info" : ".heading") + (v.empty() ? "" : " " + v),
                      e.values[i].line);
      }
    } else {
      ignored += (ignored.empty() ? "" : ", ") + e.key;
      if (!ignoredLine) ignoredLine = e.line;
    }
  }
  if (!ignored.empty()) {
    AddWarning(out_.diagnostics, ignoredLine, 0,
               "front matter that a book has no use for is left out: " + ignored);
  }
  if (!marginGiven) EmitDirective(".margin " + std::to_string(DefaultMargin), 0);
  if (options_.large) EmitDirective(".large", 0);
  if (!options_.packed) EmitDirective(".pack off", 0);
}

void Layout::Title() {
  if (title_.empty()) return;
  fullTitle_ = title_;
  const std::u32string& full = fullTitle_;
  if (title_.size() > header::TitleCapacity) {
    title_.resize(header::TitleCapacity);
    while (!title_.empty() && title_.back() == ' ') title_.pop_back();
    AddWarning(
        out_.diagnostics, titleLine_, 0,
        "the title " + QuotedSource(full) + " is cut to 30 characters: " + QuotedSource(title_));
  }
  EmitDirective(".title " + Utf8(title_), titleLine_);
  // The menu's heading has room for more of a long title than the top row.
  std::u32string heading = full;
  CutAtWord(heading, header::MenuTextCapacity);
  if (!headingsGiven_) EmitDirective(".heading " + Utf8(heading), titleLine_);
}

// Named after the title the document gives; a file's name is no title for it.
void Layout::IntroductionEntry(bool titled) {
  introductionPending_ = true;
  introductionEntry_ =
      titled ? MenuEntry(fullTitle_, plan_.entryCapacity, titleLine_, out_.diagnostics)
             : U"Introduction";
}

// The last part of a path, with what is not UTF-8 as "?".
std::u32string BaseName(std::string_view path) {
  if (std::size_t slash = path.rfind('/'); slash != std::string_view::npos)
    path.remove_prefix(slash + 1);
  std::u32string out, piece;
  // Each round keeps the text before the undecodable byte, puts "?" for that byte and goes on
  // after it. At least one byte is removed each time, so the loop ends.
  for (std::size_t badAt = 0; !DecodeUtf8(path, piece, badAt); path.remove_prefix(badAt + 1)) {
    out += piece;
    out.push_back(U'?');
  }
  return out + piece;
}

// Must follow Title, which sets the full title, and the step in Run that sets the file name. An
// empty title or name is passed over, and the bare directive puts an empty line below the title.
void Layout::DefaultInfo() {
  if (infoGiven_) return;
  std::u32string title = fullTitle_, file = file_;
  CutAtWord(title, header::InfoLineCapacity);
  CutAtWord(file, header::InfoLineCapacity);
  if (!title.empty()) {
    EmitDirective(".info " + Utf8(title), 0);
    EmitDirective(".info", 0);
  }
  if (!file.empty()) EmitDirective(".info " + Utf8(file), 0);
  EmitDirective(".info made by tomec from Markdown", 0);
}

MarkdownSource Layout::Run(std::string_view markdown) {
  out_.large = options_.large;
  if (markdown.substr(0, 3) == "\xEF\xBB\xBF") markdown.remove_prefix(3);
  FrontMatter fm = ReadFrontMatter(markdown, out_.diagnostics);
  // The front matter's lines stay, blank, so that the parser counts lines as the file does.
  std::string text(markdown);
  for (std::size_t i = 0, line = 0; i < text.size() && static_cast<int>(line) < fm.lines; ++i) {
    if (text[i] == '\n') {
      ++line;
    } else {
      text[i] = ' ';
    }
  }

  if (!WithinMarkdownLimits(text, options_.limits, out_.diagnostics)) return std::move(out_);
  ParsedMarkdown parsed(text, options_.limits.parserBytes);
  cmark_node* doc = parsed.Document();
  if (!doc) {
    AddError(out_.diagnostics, parsed.FailureLine(), 0, parsed.Failure());
    return std::move(out_);
  }

  for (cmark_node* n = cmark_node_first_child(doc); n; n = cmark_node_next(n)) {
    if (cmark_node_get_type(n) == CMARK_NODE_FOOTNOTE_DEFINITION) noteTexts_.push_back(n);
  }

  Settings(fm);
  plan_ = PlanHeadings(doc, options_, title_, out_.diagnostics);
  if (!plan_.title.empty()) {
    title_ = plan_.title;
    titleLine_ = plan_.titleLine;
  }
  bool titled = !title_.empty();
  // Fitted only when shown, so that the summary counts no more than the book shows.
  if (title_.empty() || !infoGiven_) file_ = OneLine(Fit(BaseName(options_.name)));
  if (title_.empty()) {
    std::u32string name = file_;
    // "README.md" is "README", but ".notes" stays ".notes".
    if (std::size_t dot = name.rfind('.'); dot != std::u32string::npos && dot > 0) name.resize(dot);
    title_ = OneLine(name);
  }
  Title();
  DefaultInfo();
  if (plan_.introduction) IntroductionEntry(titled);
  Blocks(doc, false);
  FlushSection(0);

  if (htmlDropped_ > 0) {
    AddWarning(out_.diagnostics, htmlLine_, 0,
               std::to_string(htmlDropped_) +
                   (htmlDropped_ == 1 ? " piece of HTML is" : " pieces of HTML are") +
                   " left out, keeping the text inside");
  }
  if (fitter_.Replaced() > 0) AddWarning(out_.diagnostics, 0, 0, fitter_.Summary());
  if (HasErrors(out_.diagnostics)) {
    out_.source.clear();
    out_.origins.clear();
  }
  return std::move(out_);
}

}  // namespace

MarkdownSource MarkdownToSource(std::string_view markdown, const MarkdownOptions& options) {
  MarkdownSource md = Layout(options).Run(markdown);
  if (md.large == options.large) return md;
  MarkdownOptions large = options;
  large.large = true;
  return Layout(large).Run(markdown);
}

CompileOutcome CompileMarkdown(std::string_view markdown, const MarkdownOptions& options) {
  MarkdownSource md = MarkdownToSource(markdown, options);
  CompileOutcome c;
  if (!md.source.empty()) {
    // Laid out for the classic image, the book may still need more room
    // than it has, packed as it is: then it is laid out again for a large one.
    CompileOptions compile;
    compile.format = md.large ? ImageFormat::Large : ImageFormat::Classic;
    c = CompileSource(md.source, compile);
    if (c.outgrown) {
      MarkdownOptions large = options;
      large.large = true;
      md = MarkdownToSource(markdown, large);
      compile.format = ImageFormat::Large;
      if (!md.source.empty()) c = CompileSource(md.source, compile);
    }
  }
  // The compiler's lines and columns are those of the laid-out source.
  c.diagnostics.MoveToOrigins([&](int line) {
    return static_cast<std::size_t>(line) <= md.origins.size()
               ? md.origins[static_cast<std::size_t>(line) - 1]
               : line;
  });
  c.diagnostics.Merge(md.diagnostics);
  c.diagnostics.Sort();
  if (HasErrors(c.diagnostics)) c.image.clear();
  return c;
}

// Accepts just the spellings listed, with at least one character before the ending: ".md" alone is
// not a Markdown name.
bool IsMarkdownName(std::string_view path) {
  auto ends = [&](std::string_view suffix) {
    return path.size() > suffix.size() && path.substr(path.size() - suffix.size()) == suffix;
  };
  return ends(".md") || ends(".markdown") || ends(".MD") || ends(".Markdown");
}

}  // namespace tome
