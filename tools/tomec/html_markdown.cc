/*
 * Writes parsed documents one after another into one Markdown text and records for each output
 * line the document and line it came from. Document runs a Writer over the body: Blocks and Block
 * handle the block level, Inlines and Element gather running text in an InlineText, and lines
 * leave through Emit, which adds the prefixes of the open containers. Notes are written to texts
 * of their own, and references to them go out as marks, since a note may come in a later document.
 * Finish comes last: it replaces the marks, appends the notes that were referred to and uses up
 * the gathered text.
 */
#include "tomec/html_markdown.h"

#include <algorithm>
#include <cstdlib>

#include "tomec/html_document.h"
#include "tomec/html_elements.h"
#include "tomec/html_inline.h"
#include "tomec/markup.h"

namespace tome {

namespace {

// Deeper than this the markup is read as plain text, so that no document can
// exhaust the stack or nest the Markdown past what its layout takes.
constexpr int MaxBlockDepth = 24;
constexpr int MaxInlineDepth = 48;
// Cells past this column are joined to the last one, so their text is kept.
constexpr std::size_t MaxColumns = 64;

bool IsExternal(std::string_view url) {
  std::string lower = AsciiLower(url.substr(0, 8));
  for (std::string_view scheme : {"http://", "https://", "mailto:", "ftp://"}) {
    if (lower.starts_with(scheme) && url.size() > scheme.size()) return true;
  }
  return false;
}

// A link's address as a Markdown destination in angle brackets takes it.
std::string Destination(std::string_view url) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : url) {
    // A blank becomes "%20". '%' itself is left alone, so an address that is already encoded is
    // not encoded twice. The loop reads unsigned characters, since a negative one would index hex
    // out of range.
    if (c <= 0x20 || c == '<' || c == '>' || c == '\\' || c == 0x7F) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Both digits have to be there: "100%" and "%4" at the end of the text are copied as they
    // stand.
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

// --- References ----------------------------------------------------------------

std::string ResolveReference(std::string_view base, std::string_view reference) {
  // Gives a path from the book's root, or an empty string for what lies outside it. From
  // "text/ch1.xhtml" the reference "../notes.xhtml#n%31" resolves to "notes.xhtml#n1". Targets and
  // notes are looked up by keys of the same form.
  std::size_t hash = reference.find('#');
  std::string_view path = reference.substr(0, hash);
  std::string fragment =
      hash == std::string_view::npos ? "" : "#" + PercentDecoded(reference.substr(hash + 1));
  if (std::size_t q = path.find('?'); q != std::string_view::npos) path = path.substr(0, q);
  std::size_t colon = path.find(':');
  // A colon before the first slash marks a scheme. This is tested before decoding, so a colon
  // written as "%3A" remains part of a file name.
  if (colon != std::string_view::npos && path.find('/') > colon) return "";  // a scheme
  std::string decoded = PercentDecoded(path);
  if (decoded.starts_with("/")) return "";
  // A reference such as "#n1" points into the base document itself; a fragment that base carries
  // is cut off first.
  if (decoded.empty()) {
    std::size_t baseHash = base.find('#');
    return std::string(base.substr(0, baseHash)) + fragment;
  }
  std::vector<std::string> parts;
  std::string_view folder =
      base.substr(0, base.rfind('/') == std::string_view::npos ? 0 : base.rfind('/') + 1);
  std::string joined = std::string(folder) + decoded;
  std::size_t i = 0;
  while (i <= joined.size()) {
    std::size_t slash = std::min(joined.find('/', i), joined.size());
    std::string part = joined.substr(i, slash - i);
    i = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // More ".." than there are folders would climb out of the book.
      if (parts.empty()) return "";
      parts.pop_back();
    } else {
      parts.push_back(part);
    }
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out.empty() ? "" : out + fragment;
}

// --- The writer ------------------------------------------------------------------

class HtmlToMarkdown::Writer {
 public:
  Writer(HtmlToMarkdown& book, const std::string& path, int number)
      : book_(book), path_(path), number_(number), out_(&book.main_) {
    // The outermost container has no prefix. It counts as used when earlier documents have written
    // something, so this document's first block is set off by a blank line.
    containers_.push_back({"", "", !book.main_.markdown.empty()});
    lastBlank_ = book.main_.markdown.empty();  // the last document may end in a paragraph
  }

  void Run(const GumboNode* body) {
    Targets(path_, LineOf(body));
    Targets(body->v.element, LineOf(body));
    Blocks(body);
    // Entries whose place was left out (hidden, or in navigation) stand at
    // the document's end, so that none is lost.
    for (const auto& [place, headings] : book_.toc_)
      pendingToc_.insert(pendingToc_.end(), headings.begin(), headings.end());
    // Whatever toc_ still holds goes out with this document, so entries that belong to later
    // documents must not be in it yet.
    book_.toc_.clear();
    FlushToc();
  }

 private:
  struct Container {
    std::string first, rest;
    bool used = false;
    bool dashed = false;  // the last list in it was marked "-" or "1."
  };

  // Table of contents headings are written only here: not within a list item or a quotation, nor
  // in the text of a note.
  bool TopLevel() const { return out_ == &book_.main_ && containers_.size() == 1; }

  void Emit(std::string_view text, int line) {
    std::string l;
    // A container gives its first prefix once and the other one from then on. A list in a
    // quotation starts with "> - a" and goes on with ">   b". A blank line does not use up the
    // first prefix, so a bullet waits for real text.
    for (Container& c : containers_) {
      l += c.used ? c.rest : c.first;
      if (!text.empty()) c.used = true;
    }
    l += text;
    if (text.empty()) {
      while (!l.empty() && l.back() == ' ') l.pop_back();
    }
    out_->markdown += l;
    out_->markdown += '\n';
    // One origin for each line of output: text must hold no line break, or the origins would no
    // longer match the lines.
    out_->origins.push_back({number_, line});
    lastBlank_ = text.empty();
  }

  void Separate(int line) {
    // The first block in a container gets no blank line before it, nor does a block that already
    // follows one.
    if (containers_.back().used && !lastBlank_) Emit("", line);
  }

  // Every block starts here: after the headings the table of contents puts
  // before it, and a blank line after what comes before it.
  void BeginBlock(int line, bool tightList = false) {
    FlushToc();
    // A list inside an item may follow the item's text directly: "- a" and then "  - b", with no
    // blank line between them.
    if (!(tightList && containers_.size() > 1 && !lastBlank_)) Separate(line);
  }

  void EmitTocHeading(const TocHeading& h, int line) {
    // Calls Separate and not BeginBlock, which would flush the pending headings again while they
    // are still being written.
    Separate(line);
    Emit(std::string(static_cast<std::size_t>(std::clamp(h.depth, 1, 6)), '#') + " " +
             Escaped(h.label),
         line);
  }

  void FlushToc() {
    // Inside a container or a note the headings stay pending until a block starts at the top
    // level.
    if (!TopLevel()) return;
    for (const TocHeading& h : pendingToc_) EmitTocHeading(h, tocLine_);
    pendingToc_.clear();
  }

  void Targets(const std::string& key, int line = 0) {
    auto at = book_.toc_.find(key);
    if (at == book_.toc_.end()) return;
    if (pendingToc_.empty()) tocLine_ = line;
    pendingToc_.insert(pendingToc_.end(), at->second.begin(), at->second.end());
    // Erased once found, so that a second element with the same id does not repeat the headings
    // and Run does not add them at the end.
    book_.toc_.erase(at);
  }
  void Targets(const GumboElement& e, int line) {
    std::string_view id = Attribute(e, "id");
    if (!id.empty() && !book_.toc_.empty()) Targets(path_ + "#" + std::string(id), line);
  }

  bool Skipped(const GumboElement& e) const {
    // Navigation is what a page offers to move about a site, not its text.
    return KindOf(e.tag) == ElementKind::Dropped || IsPageBreak(e) ||
           Attribute(e, "role") == "navigation" || book_.rules_.Hides(e);
  }

  bool IsNoteBody(const GumboElement& e) const {
    // The id is part of the key under which references find a note; without one the element is
    // written as ordinary text.
    if (Attribute(e, "id").empty()) return false;
    std::string_view type = EpubType(e), role = Attribute(e, "role");
    return HasWord(type, "footnote") || HasWord(type, "endnote") || HasWord(type, "rearnote") ||
           HasWord(type, "note") || role == "doc-footnote" || role == "doc-endnote" ||
           (inNotes_ > 0 && e.tag == GUMBO_TAG_LI);
  }

  // --- Blocks

  void Blocks(const GumboNode* parent) {
    // Gathers text and inline elements side by side into one paragraph, which the next block ends.
    // "a<b>b</b><div>c</div>d" gives three: "a**b**", "c" and "d".
    InlineText para;
    for (unsigned i = 0; i < Children(parent).length; ++i) {
      const GumboNode* c = Child(parent, i);
      if (IsText(c)) {
        if (para.s.empty()) para.line = LineOf(c);
        para.Text(c->v.text.text);
        continue;
      }
      if (!IsElement(c) || Skipped(c->v.element)) continue;
      // An inline element that directly holds a block is handed to Block, whose default case walks
      // its children, so the inner block is not flattened into the paragraph.
      if (KindOf(c->v.element.tag) == ElementKind::Inline && !HasBlockChild(c) &&
          !IsNoteBody(c->v.element)) {
        if (para.s.empty()) para.line = LineOf(c);
        Element(c, para, 1, false);
      } else {
        Paragraph(para);
        Block(c);
      }
    }
    Paragraph(para);
  }

  void Paragraph(InlineText& para) {
    para.TrimBreaks();
    if (!para.s.empty()) {
      BeginBlock(para.line);
      std::size_t from = 0;
      // Line breaks within the paragraph leave '\n' in its text. Each piece needs its own Emit to
      // get the containers' prefixes and an origin.
      while (from < para.s.size()) {
        std::size_t nl = std::min(para.s.find('\n', from), para.s.size());
        Emit(std::string_view(para.s).substr(from, nl - from), para.line);
        from = nl + 1;
      }
    }
    int line = para.line;
    // The caller goes on filling the same object, so its text and flags start afresh; only the
    // line is kept.
    para = InlineText();
    para.line = line;
  }

  void Block(const GumboNode* n) {
    const GumboElement& e = n->v.element;
    int line = LineOf(n);
    Targets(e, line);
    // Comes before inNotes_ and the depth are touched, and returns nothing to the surrounding
    // text: a note's body is written elsewhere.
    if (IsNoteBody(e)) return Note(n);
    // Takes the depth back on each way out of the function, the early returns below included.
    struct Depth {
      int& d;
      explicit Depth(int& depth) : d(++depth) {}
      ~Depth() { --d; }
    } depth(blockDepth_);
    if (blockDepth_ > MaxBlockDepth) {
      InlineText flat;
      flat.line = line;
      flat.Text(TextOf(n));
      return Paragraph(flat);
    }
    if (book_.rules_.KeepsBlanks(e)) return Pre(n);
    bool notes = IsNotesContainer(e);
    // The bool counts as 0 or 1. No return may come between this and the matching subtraction at
    // the end, so the cases of the switch must leave by break.
    inNotes_ += notes;
    switch (e.tag) {
      case GUMBO_TAG_H1:
      case GUMBO_TAG_H2:
      case GUMBO_TAG_H3:
      case GUMBO_TAG_H4:
      case GUMBO_TAG_H5:
      case GUMBO_TAG_H6:
        // Relies on gumbo numbering the tags H1 to H6 one after the other.
        Heading(n, 1 + static_cast<int>(e.tag - GUMBO_TAG_H1));
        break;
      case GUMBO_TAG_PRE:
      case GUMBO_TAG_LISTING:
      case GUMBO_TAG_XMP:
      case GUMBO_TAG_PLAINTEXT:
        Pre(n);
        break;
      case GUMBO_TAG_UL:
      case GUMBO_TAG_OL:
      case GUMBO_TAG_MENU:
      case GUMBO_TAG_DIR:
        List(n);
        break;
      case GUMBO_TAG_BLOCKQUOTE:
        // Called before the container is pushed, so that the blank line before a quotation does
        // not carry its "> ".
        BeginBlock(line);
        containers_.push_back({"> ", "> "});
        Blocks(n);
        containers_.pop_back();
        break;
      case GUMBO_TAG_TABLE:
        Table(n);
        break;
      case GUMBO_TAG_HR:
        if (inNotes_ == 0) {
          BeginBlock(line);
          Emit("***", line);
        }
        break;
      case GUMBO_TAG_DT: {
        InlineText term, para;
        term.line = para.line = line;
        term.breaks = false;
        Inlines(n, term, 0, true);
        para.Wrapped(term, bold_ ? "" : "**", bold_ ? "" : "**");
        Paragraph(para);
        break;
      }
      default:
        Blocks(n);
        break;
    }
    inNotes_ -= notes;
  }

  void Heading(const GumboNode* n, int level) {
    InlineText text;
    text.breaks = false;
    // The text will stand after the "#" marks, so a leading "-" or "1." needs no escape.
    text.lineStart = text.digitsOnly = false;
    text.line = LineOf(n);
    Inlines(n, text, 0, true);
    text.TrimBreaks();
    // An empty heading returns before it can take a pending entry, which is left for the next
    // heading or block.
    if (text.s.empty()) return;
    if (TopLevel() && !pendingToc_.empty()) {
      // The heading at the place a table of contents entry names takes its level.
      level = pendingToc_.back().depth;
      pendingToc_.pop_back();
      for (const TocHeading& h : pendingToc_) EmitTocHeading(h, tocLine_);
      // Cleared before BeginBlock, which would otherwise write the same headings a second time.
      pendingToc_.clear();
    } else {
      // Other headings go below the levels that the table of contents takes: an h2 with a
      // tocDepth_ of 1 becomes "###". Emit's line below stops at six.
      level += book_.tocDepth_;
    }
    BeginBlock(text.line);
    Emit(std::string(static_cast<std::size_t>(std::clamp(level, 1, 6)), '#') + " " + text.s,
         text.line);
  }

  // The text of a preformatted element, and for each of its lines the line it starts on.
  void PreText(const GumboNode* n, std::string& out, std::vector<int>& lines, int depth) {
    for (unsigned i = 0; i < Children(n).length; ++i) {
      const GumboNode* c = Child(n, i);
      if (IsText(c)) {
        int line = LineOf(c);
        // At the start of a row its line is corrected to that of this text node. lines needs an
        // entry from the start, which Pre supplies, and gets another for each line break copied
        // from text or made by a <br>.
        if (out.empty() || out.back() == '\n') lines.back() = line;
        for (const char* t = c->v.text.text; *t; ++t) {
          if (*t == '\r') continue;
          if (static_cast<unsigned char>(*t) < 0x20 && *t != '\n' && *t != '\t') continue;
          out += *t;
          if (*t == '\n') lines.push_back(++line);
        }
      } else if (IsElement(c) && !Skipped(c->v.element)) {
        if (c->v.element.tag == GUMBO_TAG_BR) {
          out += '\n';
          lines.push_back(LineOf(c));
        } else if (c->v.element.tag == GUMBO_TAG_IMG) {
          out += std::string(Attribute(c->v.element, "alt"));
        } else if (depth > MaxInlineDepth) {
          // TextOf has collapsed the blanks, so past this depth the content adds no rows.
          for (char ch : TextOf(c)) {
            if (static_cast<unsigned char>(ch) >= 0x20) out += ch;
          }
        } else {
          PreText(c, out, lines, depth + 1);
        }
      }
    }
  }

  void Pre(const GumboNode* n) {
    std::string text;
    int line = LineOf(n);
    std::vector<int> lines = {line};
    PreText(n, text, lines, 0);
    std::size_t first = 0;
    // A line break right after the start tag is not part of the text. Its row is skipped in lines
    // too, through first, so that the rows below keep their own line numbers.
    if (text.starts_with("\n")) {
      text.erase(0, 1);
      first = 1;
    }
    while (!text.empty() && IsHtmlSpace(text.back())) text.pop_back();
    if (text.empty()) return;
    std::size_t run = 0, longest = 0;
    for (char c : text) {
      run = c == '`' ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    // A fence has to be longer than any run of backticks inside it: text holding three in a row is
    // fenced with four.
    std::string fence(std::max<std::size_t>(3, longest + 1), '`');
    BeginBlock(line);
    Emit(fence, line);
    std::size_t from = 0, row = first;
    while (from <= text.size()) {
      std::size_t nl = std::min(text.find('\n', from), text.size());
      std::string_view l = std::string_view(text).substr(from, nl - from);
      // A blank line in code needs its container's prefix all the same.
      line = lines[std::min(row++, lines.size() - 1)];
      Emit(l.empty() ? std::string_view(" ") : l, line);
      from = nl + 1;
    }
    Emit(fence, line);
  }

  void List(const GumboNode* n) {
    const GumboElement& e = n->v.element;
    bool ordered = e.tag == GUMBO_TAG_OL;
    long number = 1;
    if (std::string_view start = Attribute(e, "start"); ordered && !start.empty()) {
      // A start that is no number gives 0, and Markdown has no negative list numbers. The upper
      // bound has eight digits, one fewer than Markdown takes, which leaves room to count on.
      number = std::clamp(std::strtol(std::string(start).c_str(), nullptr, 10), 0L, 99'999'999L);
    }
    // Two lists one after the other are one list in Markdown, unless their marks differ.
    bool dashed = !containers_.back().dashed;
    // Flips for each list in the same container: the first is marked "-" or "1.", the next "*" or
    // "1)", then "-" again.
    containers_.back().dashed = dashed;
    std::string bullet = dashed ? "-" : "*";
    std::string delimiter = dashed ? "." : ")";
    // Markdown lets a bullet list or one starting at 1 follow a paragraph's line directly. A list
    // that starts at another number would be read as part of the paragraph, so it keeps its blank
    // line.
    BeginBlock(LineOf(n), !ordered || number == 1);
    for (unsigned i = 0; i < Children(n).length; ++i) {
      const GumboNode* c = Child(n, i);
      if (!IsElement(c) || Skipped(c->v.element)) continue;
      // Blocks looks at the ids of the children it is given, not of their parent, so the item's
      // own id is looked up here.
      Targets(c->v.element, LineOf(c));
      if (IsNoteBody(c->v.element)) {
        Note(c);
        continue;
      }
      std::string mark = ordered ? std::to_string(number) + delimiter + " " : bullet + " ";
      // Later lines are indented by the width of the mark, four blanks for "10. ", which keeps
      // them inside the item.
      containers_.push_back({mark, std::string(mark.size(), ' ')});
      bool wasBlank = lastBlank_;
      lastBlank_ = true;  // nothing to separate an item's first block from
      Blocks(c);
      bool used = containers_.back().used;
      containers_.pop_back();
      // An item that wrote nothing leaves the output as it was, so the flag goes back to what it
      // said before. Such an item takes no number either.
      if (!used) lastBlank_ = wasBlank;
      number += used;
    }
  }

  void Table(const GumboNode* n) {
    struct Row {
      std::vector<const GumboNode*> cells;
      int line;
    };
    std::vector<Row> rows;
    const GumboNode* caption = nullptr;
    std::vector<const GumboNode*> parts = {n};
    // parts grows during the walk, hence the index: an iterator could be left dangling by
    // push_back. Rows directly in the table come first, then those of its sections in order.
    // Tables inside cells are not entered.
    for (std::size_t p = 0; p < parts.size(); ++p) {
      for (unsigned i = 0; i < Children(parts[p]).length; ++i) {
        const GumboNode* c = Child(parts[p], i);
        if (!IsElement(c) || Skipped(c->v.element)) continue;
        GumboTag tag = c->v.element.tag;
        if (tag == GUMBO_TAG_CAPTION) caption = c;
        if (tag == GUMBO_TAG_THEAD || tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_TFOOT)
          parts.push_back(c);
        if (tag != GUMBO_TAG_TR) continue;
        Row row{{}, LineOf(c)};
        for (unsigned j = 0; j < Children(c).length; ++j) {
          const GumboNode* cell = Child(c, j);
          if (IsElement(cell) && !Skipped(cell->v.element) &&
              (cell->v.element.tag == GUMBO_TAG_TD || cell->v.element.tag == GUMBO_TAG_TH))
            row.cells.push_back(cell);
        }
        // Rows without cells are dropped, so the count of rows tested below is of rows that have
        // something in them.
        if (!row.cells.empty()) rows.push_back(std::move(row));
      }
    }
    std::size_t columns = 0;
    bool layout = false;
    for (const Row& r : rows) {
      std::size_t spans = 0;
      for (const GumboNode* cell : r.cells) {
        long span =
            std::strtol(std::string(Attribute(cell->v.element, "colspan")).c_str(), nullptr, 10);
        // A missing or unreadable colspan comes out as 0 and is raised to 1; large values are cut
        // so that they cannot inflate the sum.
        spans += static_cast<std::size_t>(std::clamp(span, 1L, 64L));
        layout = layout || HoldsStructure(cell);
      }
      columns = std::max(columns, spans);
    }
    if (caption) {
      InlineText text;
      text.line = LineOf(caption);
      Inlines(caption, text, 0, true);
      Paragraph(text);
    }
    if (layout || columns < 2 || rows.size() < 2) {
      // A table that lays out a page: a row of text as a paragraph, else its
      // cells one after another.
      for (const Row& r : rows) {
        bool blocks = std::any_of(r.cells.begin(), r.cells.end(),
                                  [](const GumboNode* cell) { return HoldsStructure(cell); });
        InlineText text;
        text.line = r.line;
        for (const GumboNode* cell : r.cells) {
          if (blocks) {
            Blocks(cell);
          } else {
            // A cell is a block to KindOf, so Element puts a blank on either side of it and the
            // texts of neighbouring cells do not run together.
            Element(cell, text, 1, true);
          }
        }
        Paragraph(text);
      }
      return;
    }
    columns = std::min(columns, MaxColumns);
    std::vector<std::string> aligns(columns, "---");
    // Alignment as the header's cells give it, else the first row's below it.
    auto rowLine = [&](const Row& r, bool aligning) {
      std::vector<std::string> cells;
      for (const GumboNode* cell : r.cells) {
        InlineText text;
        text.breaks = false;
        text.inCell = true;
        text.lineStart = text.digitsOnly = false;
        Inlines(cell, text, 0, true);
        text.TrimBreaks();
        // cells.size() is the column of the cell at hand, which is not yet added. Only a column
        // still at "---" is set, so the header's choice stands and the second row fills the gaps.
        if (aligning && cells.size() < columns && aligns[cells.size()] == "---") {
          std::string align = Squeezed(Attribute(cell->v.element, "align")) +
                              Squeezed(Attribute(cell->v.element, "style"));
          if (align.find("center") != std::string::npos) aligns[cells.size()] = ":-:";
          if (align.find("right") != std::string::npos) aligns[cells.size()] = "--:";
        }
        if (cells.size() == columns) {
          cells.back() += " " + text.s;
        } else {
          cells.push_back(text.s);
        }
        long span =
            std::strtol(std::string(Attribute(cell->v.element, "colspan")).c_str(), nullptr, 10);
        // A cell with a colspan of 3 is followed by two empty ones, so the cells after it stay in
        // their columns.
        for (long s = 1; s < std::min(span, 64L) && cells.size() < columns; ++s)
          cells.emplace_back();
      }
      // Only ever fills up a short row: the code above never lets cells grow past columns.
      cells.resize(columns);
      std::string l = "|";
      for (const std::string& c : cells) l += " " + c + " |";
      return l;
    };
    std::vector<std::string> lines;
    // The rows are all built before anything is written. This settles aligns for the delimiter
    // line, and entries of the table of contents found in any cell are pending by the time
    // BeginBlock writes them, ahead of the table.
    for (std::size_t r = 0; r < rows.size(); ++r) lines.push_back(rowLine(rows[r], r < 2));
    BeginBlock(rows[0].line);
    Emit(lines[0], rows[0].line);
    std::string delimiter = "|";
    for (const std::string& a : aligns) delimiter += " " + a + " |";
    Emit(delimiter, rows[0].line);
    for (std::size_t r = 1; r < rows.size(); ++r) Emit(lines[r], rows[r].line);
  }

  void Note(const GumboNode* n) {
    std::string key = path_ + "#" + std::string(Attribute(n->v.element, "id"));
    int label = book_.Label(key);
    // Of several notes with the same key the first counts. The entry made next also stops a note
    // that contains its own id again from being entered twice.
    if (book_.noteTexts_.count(label)) return;
    HtmlMarkdown& text = book_.noteTexts_[label];
    HtmlMarkdown* out = out_;
    std::vector<Container> containers;
    // The writer's state is put aside and restored below, so a note in the middle of a list or
    // quotation leaves the surrounding text untouched. While out_ points at the note, TopLevel is
    // false and no table of contents headings get into it.
    containers.swap(containers_);
    bool lastBlank = lastBlank_;
    int notes = inNotes_;
    out_ = &text;
    containers_.push_back({"[^n" + std::to_string(label) + "]: ", "    "});
    lastBlank_ = true;
    // Within the note a list's items are plain items again; with the count still above 0, those
    // with an id would be taken for notes.
    inNotes_ = 0;
    Blocks(n);
    // A note without text is forgotten, so that Finish gives references to it their own text back.
    if (!containers_.back().used) book_.noteTexts_.erase(label);
    out_ = out;
    containers_.swap(containers);
    lastBlank_ = lastBlank;
    inNotes_ = notes;
  }

  // --- Inlines

  // flatten: blocks inside are read as running text (a heading, a cell).
  void Inlines(const GumboNode* parent, InlineText& out, int depth, bool flatten = false) {
    for (unsigned i = 0; i < Children(parent).length; ++i) {
      const GumboNode* c = Child(parent, i);
      if (IsText(c)) {
        out.Text(c->v.text.text);
      } else if (IsElement(c) && !Skipped(c->v.element)) {
        Element(c, out, depth + 1, flatten);
      }
    }
  }

  void Element(const GumboNode* n, InlineText& out, int depth, bool flatten) {
    const GumboElement& e = n->v.element;
    Targets(e, LineOf(n));
    // Past this depth the rest is taken as plain text by TextOf, which does not recurse.
    if (depth > MaxInlineDepth) return out.Text(TextOf(n));
    switch (e.tag) {
      case GUMBO_TAG_BR:
        return out.Break();
      case GUMBO_TAG_EM:
      case GUMBO_TAG_I:
      case GUMBO_TAG_CITE:
      case GUMBO_TAG_VAR:
      case GUMBO_TAG_DFN:
        return Styled(n, out, depth, flatten, italic_, "*");
      case GUMBO_TAG_STRONG:
      case GUMBO_TAG_B:
        return Styled(n, out, depth, flatten, bold_, "**");
      case GUMBO_TAG_CODE:
      case GUMBO_TAG_KBD:
      case GUMBO_TAG_SAMP:
      case GUMBO_TAG_TT:
        return Code(n, out);
      case GUMBO_TAG_A:
        return Link(n, out, depth, flatten);
      case GUMBO_TAG_IMG: {
        // An image without an "alt" leaves an empty image mark in the text, while one whose "alt"
        // is blank is left out altogether.
        if (!gumbo_get_attribute(&e.attributes, "alt")) return out.Raw("![]()");
        std::string_view alt = Attribute(e, "alt");
        if (alt.find_first_not_of(" \t\n\r\f") == std::string_view::npos) return;
        return out.Raw("![" + Escaped(alt) + "]()");
      }
      case GUMBO_TAG_MATH: {
        std::string_view alt = Attribute(e, "alttext");
        return out.Text(alt.empty() ? TextOf(n) : std::string(alt));
      }
      case GUMBO_TAG_Q:
        out.Text("\"");
        Inlines(n, out, depth, flatten);
        return out.Text("\"");
      default:
        break;
    }
    bool block = KindOf(e.tag) == ElementKind::Block;
    // Inside a heading or cell a block is only set off by blanks: "a<div>b</div>c" reads "a b c".
    if (block) out.Space();
    Inlines(n, out, depth, flatten);
    if (block) out.Space();
  }

  void Styled(const GumboNode* n, InlineText& out, int depth, bool flatten, bool& style,
              std::string_view mark) {
    // style is italic_ or bold_. An element of the same style inside another adds no second pair
    // of marks, which would end the first.
    if (style) return Inlines(n, out, depth, flatten);
    InlineText inner;
    inner.breaks = out.breaks;
    inner.inCell = out.inCell;
    inner.lineStart = inner.digitsOnly = false;
    style = true;
    Inlines(n, inner, depth, flatten);
    style = false;
    out.Wrapped(inner, mark, mark);
  }

  void Code(const GumboNode* n, InlineText& out) {
    std::string raw = TextOf(n), text;
    for (char c : raw) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
      // In a table row a "|" ends the cell even within code, so it is escaped there and only
      // there.
      if (c == '|' && out.inCell) text += '\\';
      text += c;
    }
    if (text.empty()) return;
    std::size_t run = 0, longest = 0;
    for (char c : text) {
      run = c == '`' ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    // The fence is one longer than the longest run inside: "a`b" is written as "``a`b``". A
    // backtick at either end gets a blank, so that it does not merge with the fence.
    std::string fence(longest + 1, '`');
    std::string pad = text.front() == '`' || text.back() == '`' ? " " : "";
    out.Raw(fence + pad + text + pad + fence);
  }

  void Link(const GumboNode* n, InlineText& out, int depth, bool flatten) {
    const GumboElement& e = n->v.element;
    if (IsBacklink(e)) return;
    std::string_view href = Attribute(e, "href");
    if (IsNoteRef(e) && !href.empty() && !inLink_) {
      std::string target = ResolveReference(path_, href);
      InlineText fallback;
      // The fallback later replaces a mark within a line, so it must bring no line break, or the
      // origins would not match the lines.
      fallback.breaks = false;
      fallback.lineStart = fallback.digitsOnly = false;
      Inlines(n, fallback, depth, true);
      fallback.TrimBreaks();
      book_.Label(target);
      book_.noteRefs_.push_back({target, fallback.s});
      // Whether the note exists is known only when all documents are read, so an index into
      // noteRefs_ goes out between two control characters. Text drops such characters from running
      // text, and Raw writes them unescaped.
      return out.Raw("\x01" + std::to_string(book_.noteRefs_.size() - 1) + "\x02");
    }
    // Links within the book, and links inside another link, keep only their text.
    if (!IsExternal(href) || inLink_) return Inlines(n, out, depth, flatten);
    InlineText inner;
    inner.breaks = out.breaks;
    inner.inCell = out.inCell;
    inner.lineStart = inner.digitsOnly = false;
    inLink_ = true;
    Inlines(n, inner, depth, flatten);
    inLink_ = false;
    out.Wrapped(inner, "[", "](<" + Destination(href) + ">)");
  }

  HtmlToMarkdown& book_;
  const std::string& path_;
  int number_;
  HtmlMarkdown* out_;
  std::vector<Container> containers_;
  // True also where nothing needs to be set apart yet, such as at the start of a note or a list
  // item.
  bool lastBlank_ = true;
  // Headings whose place has been reached but that are not written yet, in order; tocLine_ is the
  // line where the first of them was found.
  std::vector<TocHeading> pendingToc_;
  int tocLine_ = 0;
  int blockDepth_ = 0;
  int inNotes_ = 0;
  bool italic_ = false, bold_ = false, inLink_ = false;
};

// --- The book --------------------------------------------------------------------

HtmlToMarkdown::HtmlToMarkdown(const StyleRules& rules, int tocDepth)
    : rules_(rules), tocDepth_(tocDepth) {}

int HtmlToMarkdown::Label(const std::string& key) {
  // Labels run from 1 without gaps, in the order in which keys first turn up, be it through a
  // reference or a note. A known key keeps its label.
  return noteLabels_.try_emplace(key, static_cast<int>(noteLabels_.size()) + 1).first->second;
}

void HtmlToMarkdown::FrontMatter(const std::string& title, const std::vector<std::string>& info) {
  auto quoted = [](const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
      // A line break in a title would end the entry's line, so control characters become blanks.
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out + "\"";
  };
  frontMatter_ = "---\n";
  if (!title.empty()) frontMatter_ += "title: " + quoted(title) + "\n";
  if (!info.empty()) {
    frontMatter_ += "info:\n";
    for (const std::string& line : info) frontMatter_ += "  - " + quoted(line) + "\n";
  }
  frontMatter_ += "---\n";
}

void HtmlToMarkdown::Document(const GumboNode* document, const std::string& path, int number) {
  const GumboNode* body = nullptr;
  for (unsigned i = 0; i < Children(document).length && !body; ++i) {
    const GumboNode* html = Child(document, i);
    if (!IsElement(html) || html->v.element.tag != GUMBO_TAG_HTML) continue;
    for (unsigned j = 0; j < Children(html).length && !body; ++j) {
      const GumboNode* c = Child(html, j);
      if (IsElement(c) && c->v.element.tag == GUMBO_TAG_BODY) body = c;
    }
  }
  // A document without a body, such as one with a frameset, writes nothing and leaves toc_ as it
  // is.
  if (!body) return;
  Writer(*this, path, number).Run(body);
}

namespace {

// Gumbo writes a numeric reference far past the last code point as bytes
// that are no UTF-8; those are shown as the replacement character.
void MakeUtf8(std::string& s) {
  if (IsUtf8(s)) return;
  std::string_view rest = s;
  std::string out;
  std::u32string piece;
  // Each pass keeps what could be decoded, puts one replacement character for the bad byte and
  // goes on after it. This counts on DecodeUtf8 to leave the good part in piece and the bad byte's
  // place in badAt.
  for (std::size_t badAt = 0; !DecodeUtf8(rest, piece, badAt); rest.remove_prefix(badAt + 1))
    out += Utf8(piece) + "\uFFFD";
  s = out + Utf8(piece);
}

}  // namespace

HtmlMarkdown HtmlToMarkdown::Finish() {
  HtmlMarkdown out;
  for (char c : frontMatter_) {
    // The front matter comes from no document, so each of its lines gets an empty origin to keep
    // lines and origins in step.
    if (c == '\n') out.origins.push_back({});
  }
  out.markdown = std::move(frontMatter_);
  // A reference to a note that is there becomes a footnote; else it keeps its text.
  std::vector<bool> shown(noteLabels_.size() + 1);
  auto resolve = [&](const std::string& text, std::string& into) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\x01') {
        into += text[i];
        continue;
      }
      std::size_t end = text.find('\x02', i);
      const NoteRef& ref = noteRefs_[std::stoul(text.substr(i + 1, end - i - 1))];
      i = end;
      // Link has already given the target a label, so this lookup adds none, and shown, sized
      // beforehand, has a place for it.
      int label = noteLabels_[ref.target];
      if (noteTexts_.count(label)) {
        into += "[^n" + std::to_string(label) + "]";
        shown[static_cast<std::size_t>(label)] = true;
      } else {
        into += ref.fallback;
      }
    }
  };
  resolve(main_.markdown, out.markdown);
  out.origins.insert(out.origins.end(), main_.origins.begin(), main_.origins.end());
  // Notes that refer to notes: each pass may show more.
  for (bool more = true; more;) {
    more = false;
    for (auto& [label, text] : noteTexts_) {
      // A note is written only once some written text refers to it. If note 1 is the only one to
      // refer to note 2, writing the first is what lets the second through, in this pass or the
      // next.
      if (!shown[static_cast<std::size_t>(label)] || text.markdown.empty()) continue;
      std::string resolved;
      resolve(text.markdown, resolved);
      out.markdown += "\n" + resolved;
      // The blank line before the note needs an origin as well and takes that of the note's first
      // line.
      out.origins.push_back(text.origins.front());
      out.origins.insert(out.origins.end(), text.origins.begin(), text.origins.end());
      // Emptying the text marks the note as written. Notes that refer to each other are thus
      // written once, and the loop ends when a pass finds nothing new.
      text.markdown.clear();
      more = true;
    }
  }
  MakeUtf8(out.markdown);
  return out;
}

}  // namespace tome
