/*
 * Turns a book source into an image, classic or large, with statistics and diagnostics. Run reads
 * the source twice: first for the few directives that layout depends on, then line by line through
 * Line, which hands directives to Directive and lays out book lines at once. Classic lines wait
 * until Finish has chosen a dictionary from all of them, while large ones are packed as they come
 * with a dictionary fixed beforehand. Errors gather while reading goes on and leave the result
 * without an image. CompileSource starts afresh with a large compile when the classic one outgrows
 * its image, unless the caller insists on classic.
 */
#include "tomec/compiler.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <optional>
#include <set>

#include "format/cp437.h"
#include "format/large_image.h"
#include "format/layout.h"
#include "format/link_block.h"
#include "tomec/image_writer.h"
#include "tomec/markup.h"

namespace tome {

namespace {

// A new directive needs its name here and a branch in Directive; if line layout depends on it, the
// first pass in Run must pick it up too. The array's size must match the list: a spare place would
// be an empty name, and ReadBookLine would then take plain text, whose keyword is empty, for a
// directive.
constexpr std::array<std::u32string_view, 17> Keywords = {
    U"title",   U"margin",  U"scheme",  U"colour", U"menu-style", U"menu-colour",
    U"heading", U"info",    U"section", U"pack",   U"entry",      U"text",
    U"cells",   U"comment", U"helpdoc", U"large",  U"level"};

// The deepest heading level a section's menu entry may have, as in Markdown.
constexpr int MaxLevel = 6;
// How much of a large book's text its dictionary is chosen from, in pieces
// spread through the source: choosing is not linear in the text, and prose
// packs alike throughout.
constexpr std::size_t DictionarySample = 512u << 10;
// Each piece is 524288 / 64 = 8192 bytes long, rounded up to whole lines.
constexpr std::size_t SamplePieces = 64;

// Which byte of the book's own colours (scheme 1) each name sets.
constexpr std::array<std::u32string_view, 5> BookColourNames = {U"status", U"text", U"bold",
                                                                U"italic", U"underline"};
// The place of a name in these two arrays is its index in bookColours and menuColours, so their
// order must not change.
constexpr std::array<std::u32string_view, 2> MenuColourNames = {U"normal", U"highlight"};

// Returns false for a directive, which is not a book line, and otherwise what ParseMarkup says of
// the markup. A dotted word that is no directive is read as plain text; the warning about it is
// left to Line, because this function also serves the sampling and CompileBookLine.
bool ReadBookLine(std::u32string_view text, int number, SourceLine& out, Diagnostics& diags,
                  Substitutions* substitutions) {
  std::u32string_view keyword = DirectiveShape(text);
  out = {LineRole::Text, {}, number};
  int column = 1;
  if (keyword == U"text" || keyword == U"cells") {
    out.role = keyword == U"text" ? LineRole::Literal : LineRole::Cells;
    // The dot, the keyword and one blank go: for ".text Hello" that is 6, so messages count from
    // column 7. A bare ".text" has no blank, and the minimum keeps the cut inside the line,
    // leaving an empty book line.
    std::size_t skip = std::min(text.size(), keyword.size() + 2);
    text.remove_prefix(skip);
    column = static_cast<int>(skip) + 1;
  } else if (IsDirectiveKeyword(keyword)) {
    return false;
  }
  MarkupContext context = out.role == LineRole::Cells ? MarkupContext::Cells : MarkupContext::Text;
  return ParseMarkup(text, number, column, context, out.marked, diags, substitutions);
}

// One compile of one source. The members hold what has been read so far and Run moves its results
// out at the end, so an object serves for a single Run. The format in options_ is what was asked
// for; large_ tells what is really being made.
class Compiler {
 public:
  explicit Compiler(const CompileOptions& options, std::string_view name = {})
      : options_(options), name_(name), large_(options.format == ImageFormat::Large) {}
  CompileOutcome Run(std::string_view source);
  // A classic compile that stopped where the book outgrew the classic image.
  bool TooLarge() const { return tooLarge_; }

 private:
  void Line(std::u32string_view text, int number);
  void Directive(std::u32string_view keyword, std::u32string_view args, int number, int column);
  void Section(std::u32string_view args, int number, int column);
  void Finish();
  void FinishLarge();
  void DefaultInfo();
  void StoreLarge(const PreparedLine& p, int number);
  void Count(const PreparedLine& p, std::size_t stored);
  // The classic image cannot hold the book: the compile stops, to be made again as a large one.
  void Outgrown() { tooLarge_ = full_ = true; }
  std::vector<std::string> SampleDictionary(std::string_view source) const;

  bool Once(std::u32string_view what, int number);
  std::optional<int> Number(std::u32string_view args, int low, int high, int number, int column);
  std::optional<std::string> Text(std::u32string_view args, std::size_t capacity,
                                  std::string_view what, int number, int column);
  std::optional<uint8_t> Colour(std::u32string_view args, int number, int column);
  void NoteLinks(const SourceLine& line);
  void ResolveLinks();

  // Null means that a character the code page lacks is an error instead of being replaced and
  // counted.
  Substitutions* Substituting() { return options_.substitute ? &out_.substitutions : nullptr; }

  CompileOptions options_;
  std::string_view name_;
  // Settled by Run before the first line is laid out, from the option or from a .large anywhere in
  // the source. Changing it in the middle would mix two ways of storing lines.
  bool large_ = false;
  bool tooLarge_ = false;
  int level_ = 1;  // of the sections that follow (.level)
  // What a large book's lines are packed with as they come.
  std::optional<DictionaryIndex> largeDictionary_;
  // The length of all section entries so far in a large book, which StoreLarge adds to its
  // reckoning of the image's size.
  std::size_t menuTextBytes_ = 0;
  BookLayout book_;
  // What the directives have set up to the current line, while layout_ holds what the first pass
  // found in the whole source. Lines are laid out with layout_, so a .margin on the last line
  // still applies to the first.
  LineSettings settings_;
  // The fewest bytes the lines so far can take in the stores.
  std::size_t leastStored_ = 0;
  // No more book lines are taken. Outgrown sets it for a classic book, and an error about the
  // limits sets it for a large one.
  bool full_ = false;
  // The margin and the packing, read before the lines: every line is laid out
  // as it comes, and only what it stores is kept.
  LineSettings layout_;
  // The lines taken so far. Once a line is counted, this is also its number in the book, starting
  // at 1.
  std::size_t bookLines_ = 0;
  // Used for a classic book only: its dictionary is chosen from all the lines, so none can be
  // packed before the last is read.
  std::vector<PreparedLine> prepared_;
  // A section directive waiting for the line that starts its section.
  struct PendingSection {
    int number;
    // Whether the section adds a menu entry. In a large book this is always set, even when the
    // entry is empty.
    bool named;
    std::string entry;
    int level;
  };
  std::optional<PendingSection> pending_;
  // Set by the first classic section without an entry; from then on a section that has one is an
  // error.
  bool unnamedSection_ = false;
  // Where in the source the menu entries were given, in order, so that warnings made at the end
  // can still point to their lines.
  std::vector<int> entrySourceLines_;
  // The directives already accepted that may be given once. For colours the part is included, as
  // in "colour text".
  std::set<std::u32string> given_;
  bool entriesGiven_ = false;
  // Links as the lines give them, and the lines that anchors name.
  struct PendingLink {
    BookLink link;
    std::u32string target;
    int number, column;  // in the source
  };
  std::vector<PendingLink> links_;
  // The book line, counted from 1, that carries each anchor. These are lines of the book and not
  // of the source.
  std::map<std::u32string, int> anchors_;
  bool levelWarned_ = false;
  Diagnostics diags_;
  CompileOutcome out_;
};

// Callers ask this after the value has been accepted, so a refused ".margin x" does not count and
// a good .margin after it raises no second error. A repeated directive is an error and its value
// is not used.
bool Compiler::Once(std::u32string_view what, int number) {
  if (given_.insert(std::u32string(what)).second) return true;
  AddError(diags_, number, 0, "." + Utf8(what) + " is given twice");
  return false;
}

// At most five digits are read, so the largest value is 99999 and v cannot overflow. Signs, blanks
// and an empty argument are refused; leading zeros pass, so "007" is 7.
std::optional<int> Compiler::Number(std::u32string_view args, int low, int high, int number,
                                    int column) {
  int v = 0;
  bool ok = !args.empty() && args.size() <= 5;
  for (std::size_t i = 0; ok && i < args.size(); ++i) {
    ok = args[i] >= '0' && args[i] <= '9';
    v = v * 10 + static_cast<int>(args[i] - '0');
  }
  if (ok && v >= low && v <= high) return v;
  AddError(diags_, number, column,
           "expected a number from " + std::to_string(low) + " to " + std::to_string(high) +
               ", not " + QuotedSource(args));
  return std::nullopt;
}

// Encodes one character at a time, so that an error can point to the very column. The capacity is
// compared with the encoded bytes, since a replacement may be longer than what it replaces: a long
// dash becomes two hyphens. An empty argument gives an empty string, not a failure.
std::optional<std::string> Compiler::Text(std::u32string_view args, std::size_t capacity,
                                          std::string_view what, int number, int column) {
  std::string bytes, encoded;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!EncodeCharacter(args[i], Substituting(), encoded)) {
      // Control characters are told apart because no replacement exists for them; only the others
      // belong to the group of characters that cannot be encoded.
      bool control = args[i] < 32 || args[i] == 127;
      AddError(diags_, number, column + static_cast<int>(i),
               QuotedSource(args.substr(i, 1)) + " cannot stand in " + std::string(what) +
                   (control ? ": it is a control character"
                            : ": it is not a character of code page 437"),
               control ? Group::None : Group::Unencodable);
      return std::nullopt;
    }
    bytes += encoded;
  }
  if (bytes.size() > capacity) {
    AddError(diags_, number, column,
             std::string(what) + " has at most " + std::to_string(capacity) +
                 " characters; this one has " + std::to_string(bytes.size()));
    return std::nullopt;
  }
  return bytes;
}

std::optional<uint8_t> Compiler::Colour(std::u32string_view args, int number, int column) {
  if (std::optional<uint8_t> attr = ParseColour(args)) return attr;
  AddError(
      diags_, number, column,
      "expected a colour such as 'yellow on blue', 'white' or '#1E', not " + QuotedSource(args));
  return std::nullopt;
}

// Checks the directive and keeps it in pending_; the section begins only when Line meets its first
// book line. That is how a section without lines is noticed, here or in Finish.
void Compiler::Section(std::u32string_view args, int number, int column) {
  // The lines after a full book are not read, so neither are its sections.
  if (full_) return;
  if (pending_) {
    AddError(diags_, pending_->number, 0,
             "this section has no lines: another .section follows at once");
  }
  // The section still waiting counts as one already begun, so the limit is noticed at the
  // directive that passes it. The book is then made again as a large one, not refused.
  if (!large_ && static_cast<int>(book_.sectionStarts.size()) + (pending_ ? 1 : 0) >= MaxSections)
    return Outgrown();
  std::optional<std::string> entry = Text(
      args, large_ ? MaxMenuTextLength : header::MenuTextCapacity, "a menu entry", number, column);
  if (!entry) return;
  bool named = !args.empty();
  if (large_) {
    // Every section of a large book has its entry, empty when it names none.
    pending_ = PendingSection{number, true, *entry, level_};
    // The entry's text goes into the menu when the section starts; here only its place in the
    // source is noted.
    entrySourceLines_.push_back(number);
    return;
  }
  // With sections "Intro", unnamed and "End", the name "End" would become entry 2 and lead to
  // section 2, not to 3.
  if (named && unnamedSection_) {
    AddError(
        diags_, number, 0,
        "menu entry i names section i, so once a section has no entry, later ones cannot have one");
    return;
  }
  if (named && entrySourceLines_.size() >= MaxMenuEntries) return Outgrown();
  unnamedSection_ = unnamedSection_ || !named;
  // The level is taken down now, so a .level that stands between this directive and the section's
  // first line counts for the next section.
  pending_ = PendingSection{number, named, *entry, level_};
  if (named) entrySourceLines_.push_back(number);
}

// Column is where args starts in the source line, so that messages can point into it. Each branch
// checks the value first and asks Once afterwards. Sections, levels, headings, info lines and
// dictionary entries may be given repeatedly, so they are not asked about.
void Compiler::Directive(std::u32string_view keyword, std::u32string_view args, int number,
                         int column) {
  if (keyword == U"comment") return;
  if (keyword == U"section") return Section(args, number, column);
  if (keyword == U"title") {
    std::optional<std::string> t = Text(args, header::TitleCapacity, "a title", number, column);
    if (t && Once(keyword, number)) book_.title = *t;
  } else if (keyword == U"margin") {
    std::optional<int> n = Number(args, 0, 79, number, column);
    if (n && Once(keyword, number)) settings_.leftMargin = static_cast<uint8_t>(*n);
  } else if (keyword == U"scheme") {
    std::optional<int> n = Number(args, 0, 18, number, column);
    if (n && Once(keyword, number)) book_.colourScheme = static_cast<uint8_t>(*n);
  } else if (keyword == U"large") {
    if (!args.empty()) {
      AddError(diags_, number, column, ".large takes nothing after it");
    } else if (Once(keyword, number)) {
      // This matters in the first pass, whose compiler hands the flag on to the real one; when the
      // line is read again, the flag is set already.
      large_ = true;
    }
  } else if (keyword == U"level") {
    std::optional<int> n = Number(args, 1, MaxLevel, number, column);
    if (!n) return;
    // Not guarded by Once: a level holds until the next .level changes it.
    level_ = *n;
    // One warning is enough for the whole book, however often the level changes.
    if (!large_ && !levelWarned_) {
      levelWarned_ = true;
      AddWarning(diags_, number, 0,
                 "the menu shows heading levels only in a large image (.large); this book's "
                 "entries all stand at the top");
    }
  } else if (keyword == U"menu-style") {
    std::optional<int> n = Number(args, 0, 255, number, column);
    if (n && Once(keyword, number)) book_.menuStyle = static_cast<uint8_t>(*n);
  } else if (keyword == U"colour" || keyword == U"menu-colour") {
    // Splits off the part to be coloured at the first blank. In ".colour text yellow on blue" the
    // arguments start at column 9 and the blank is at 4, so the colour starts at column 9 + 4 + 1
    // = 14.
    std::size_t blank = args.find(' ');
    std::u32string_view what = args.substr(0, blank);
    bool book = keyword == U"colour";
    int index = -1;
    for (std::size_t i = 0; i < (book ? BookColourNames.size() : MenuColourNames.size()); ++i) {
      if (what == (book ? BookColourNames[i] : MenuColourNames[i])) index = static_cast<int>(i);
    }
    // The index is tested before it is used below. Without a blank there is a part but no colour,
    // which gets the same message.
    if (index < 0 || blank == std::u32string_view::npos) {
      AddError(diags_, number, column,
               book ? "expected .colour status|text|bold|italic|underline COLOUR"
                    : "expected .menu-colour normal|highlight COLOUR");
      return;
    }
    std::optional<uint8_t> attr =
        Colour(args.substr(blank + 1), number, column + static_cast<int>(blank) + 1);
    // The key joins the directive and its part, so .colour text and .colour bold may both be
    // given, but neither of them twice.
    if (!attr || !Once(std::u32string(keyword) + U" " + std::u32string(what), number)) return;
    (book ? book_.bookColours[index] : book_.menuColours[index]) = *attr;
  } else if (keyword == U"heading") {
    if (book_.headings.size() >= MaxHeadings) {
      AddError(diags_, number, 0, "a contents menu has at most 3 headings");
    } else if (std::optional<std::string> t =
                   Text(args, header::MenuTextCapacity, "a heading", number, column)) {
      book_.headings.push_back(*t);
    }
  } else if (keyword == U"info") {
    if (book_.infoLines.size() >= MaxInfoLines) {
      AddError(diags_, number, 0, "a book has at most 10 info lines");
    } else if (std::optional<std::string> t =
                   Text(args, header::InfoLineCapacity, "an info line", number, column)) {
      book_.infoLines.push_back(*t);
    }
  } else if (keyword == U"helpdoc") {
    if (args.empty()) {
      AddError(diags_, number, column, "expected the name of the help text's file");
    } else if (Once(keyword, number)) {
      // Only the name is kept. The caller finds and reads the file, because the compiler does not
      // know where the source lies.
      out_.helpDoc = Utf8(args);
    }
  } else if (keyword == U"pack") {
    if (args != U"on" && args != U"off") {
      AddError(diags_, number, column, "expected .pack on or .pack off");
    } else if (Once(keyword, number)) {
      settings_.packed = args == U"on";
    }
  } else if (keyword == U"entry") {
    // The length test keeps out a single quote, which would be both the first and the last
    // character. Quotes further inside belong to the entry.
    if (args.size() < 2 || args.front() != '"' || args.back() != '"') {
      AddError(diags_, number, column,
               "expected a dictionary entry in double quotes, as in .entry \"the \"");
      return;
    }
    // The text between the quotes is passed with a column one further on, to make up for the
    // opening quote.
    std::optional<std::string> t = Text(args.substr(1, args.size() - 2), MaxEntryLength,
                                        "a dictionary entry", number, column + 1);
    if (!t) return;
    // Tested on the encoded bytes, which are what the dictionary holds, and not on the characters
    // of the source.
    for (char c : *t) {
      if (!IsEntryByte(static_cast<uint8_t>(c))) {
        AddError(diags_, number, column,
                 "a dictionary entry holds no control characters and no '~'");
        return;
      }
    }
    if (book_.dictionary.size() >= DictionaryEntries) {
      AddError(diags_, number, 0, "a dictionary has at most 128 entries");
      return;
    }
    // From here on the book uses the author's entries and no dictionary is chosen for it. The
    // first pass sets this flag too, which is how Run knows it before any line of a large book is
    // packed.
    entriesGiven_ = true;
    book_.dictionary.push_back(*t);
  }
}

// Sorts a source line three ways. A known directive other than .text and .cells goes to Directive
// and ends there; something that merely resembles a directive gets a warning and goes on as text;
// the rest is a book line. Each book line is counted, may open a waiting section, and is then
// stored according to the format.
void Compiler::Line(std::u32string_view text, int number) {
  std::u32string_view keyword = DirectiveShape(text);
  if (!keyword.empty() && !IsDirectiveKeyword(keyword)) {
    AddWarning(diags_, number, 1,
               "." + Utf8(keyword) +
                   " is not a directive, so the line is text; write .text before it to say so",
               Group::NotDirective);
  } else if (!keyword.empty() && keyword != U"text" && keyword != U"cells") {
    // Cuts off the dot, the keyword and a blank: ".title My Book" loses 7 characters and its
    // arguments start at column 8. A directive that stands alone, such as ".large", is shorter
    // than that, hence the minimum.
    std::size_t skip = std::min(text.size(), keyword.size() + 2);
    return Directive(keyword, text.substr(skip), number, static_cast<int>(skip) + 1);
  } else if (keyword.empty() && LooksLikeDirective(text)) {
    // Finds the end of the word for the message. When no blank or tab follows, the whole line is
    // the name, and the later test of end against the size keeps the look at the next character in
    // bounds.
    std::size_t end = text.find_first_of(U" \t", 1);
    std::u32string_view name = text.substr(0, end);
    AddWarning(diags_, number, 1,
               Utf8(name) + " is not a directive (" +
                   (end < text.size() && text[end] == '\t'
                        ? "a directive's name is followed by a blank, not a tab"
                        : "directives are written in lower case") +
                   "), so the line is text; write .text before it to say so",
               Group::NotDirective);
  }
  // A full book takes no more lines, but directives have already been dealt with above.
  if (full_) return;
  SourceLine line;
  if (!ReadBookLine(text, number, line, diags_, Substituting())) return;
  // Tested before the line is added, so a book of exactly the largest number of lines still
  // passes.
  if (large_ && bookLines_ == MaxLargeLines) {
    AddError(
        diags_, number, 0,
        "a large book has at most " + std::to_string(MaxLargeLines) + " lines; this is one more");
    full_ = true;
    return;
  }
  if (!large_) {
    // What no dictionary could make fit the classic image stops its compile
    // here, before the lines that follow cost time and memory.
    leastStored_ += LeastStoredBytes(line);
    // Only a lower bound. A book that passes here can still prove too large in Finish, once it is
    // really packed.
    if (bookLines_ == static_cast<std::size_t>(MaxLines) || leastStored_ > 2 * StoreSize)
      return Outgrown();
  }
  if (pending_) {
    // This line is not counted yet, so its number is one more than the lines so far.
    book_.sectionStarts.push_back(static_cast<int>(bookLines_) + 1);
    if (pending_->named) book_.menuEntries.push_back(pending_->entry);
    if (large_) {
      book_.menuLevels.push_back(static_cast<uint8_t>(pending_->level));
      menuTextBytes_ += pending_->entry.size();
    }
    pending_.reset();
  }
  if (large_) {
    PreparedLine p;
    // The line is packed and stored at once; p does not outlive this call, so a large book is not
    // held a second time in its laid out form.
    PrepareLine(line, layout_, p, diags_);
    StoreLarge(p, number);
    // StoreLarge has just counted the line, and NoteLinks takes bookLines_ as that line's number,
    // so the order matters. A line that no longer fitted was not counted and must not be given
    // links.
    if (!full_) NoteLinks(line);
    return;
  }
  prepared_.emplace_back();
  PrepareLine(line, layout_, prepared_.back(), diags_);
  ++bookLines_;
  // After the count, since NoteLinks reads the current line's number from it.
  NoteLinks(line);
}

// Columns as the reader lays a line out: codes take none but a tab's eight,
// and what a text line's "-C-" or "[X ...]" hides is not shown.
void Compiler::NoteLinks(const SourceLine& line) {
  const int bookLine = static_cast<int>(bookLines_);
  for (const std::u32string& name : line.marked.anchors) {
    // The first line with the name is kept, so a repeated anchor does not move links that rely on
    // the earlier one.
    if (!anchors_.try_emplace(name, bookLine).second) {
      AddWarning(diags_, line.number, 0,
                 "{anchor " + Utf8(name) + "} is given twice; links lead to the first");
    }
  }
  if (line.marked.links.empty()) return;
  const std::vector<MarkedByte>& bytes = line.marked.bytes;
  std::size_t hidden = 0;
  // True only for a character that is shown as itself. A code made by markup that happens to have
  // the same byte does not match, and neither does a place past the end.
  auto plainAt = [&](std::size_t i, char c) {
    return i < bytes.size() && !bytes[i].code && bytes[i].byte == static_cast<uint8_t>(c);
  };
  if (line.role == LineRole::Text && plainAt(0, '-') && plainAt(1, 'C') && plainAt(2, '-')) {
    hidden = 3;
  } else if (line.role == LineRole::Text && plainAt(0, '[') && plainAt(1, 'X')) {
    // Hides everything up to and including the bracket that closes it: in "[X12]Hi" the bracket is
    // at 4, so 5 bytes are hidden. Without a closing bracket nothing is hidden.
    std::size_t close = 2;
    while (close < bytes.size() && !plainAt(close, ']')) ++close;
    hidden = close < bytes.size() ? close + 1 : 0;
  }
  // One place more than there are bytes, because a link may end at the end of the line and its end
  // is looked up too.
  std::vector<uint32_t> columnOf(bytes.size() + 1, 0);
  uint32_t column = layout_.leftMargin;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    columnOf[i] = column;
    if (i < hidden) continue;
    const MarkedByte& b = bytes[i];
    // A code of 9 takes eight columns, a code of 12 one, and other codes none. With a margin of 3,
    // the bytes a, b, tab, c start at columns 3, 4, 5 and 13, and the line ends at 14.
    column += !b.code ? 1 : b.byte == 9 ? 8 : b.byte == 12 ? 1 : 0;
  }
  columnOf[bytes.size()] = column;
  for (const MarkedLink& m : line.marked.links) {
    // A link that begins in the hidden part starts where the shown text does. One that lies wholly
    // in it, or covers only codes without width, has nothing to click on and is dropped.
    std::size_t from = std::max(m.from, hidden);
    if (from >= m.to || columnOf[m.to] <= columnOf[from]) continue;
    // Target line and address stay empty here, since an anchor may stand on a later line;
    // ResolveLinks fills in one of the two.
    BookLink link{
        static_cast<uint32_t>(bookLine), columnOf[from], columnOf[m.to] - columnOf[from], 0, {}};
    links_.push_back({link, m.target, line.number, m.column});
  }
}

// An address as a terminal takes it: printable ASCII, the rest percent-encoded.
std::string AddressBytes(std::u32string_view target) {
  // Works on the UTF-8 bytes: a blank becomes %20, and an e with an acute accent, the bytes C3 A9,
  // becomes %C3%A9. A percent sign is printable and passes unchanged, so an address that is
  // already encoded is not encoded twice.
  std::string out;
  for (char c : Utf8(target)) {
    auto b = static_cast<uint8_t>(c);
    if (b > 0x20 && b < 0x7F) {
      out.push_back(c);
    } else {
      constexpr char Hex[] = "0123456789ABCDEF";
      out += {'%', Hex[b >> 4], Hex[b & 15]};
    }
  }
  return out;
}

// Runs after the last line, when all anchors are known, so a link may lead forward as well as
// back. A target that starts with "#" names an anchor; anything else is an address. The links are
// moved out of links_, so this can be done only once.
void Compiler::ResolveLinks() {
  std::vector<BookLink> links;
  for (PendingLink& p : links_) {
    if (p.target[0] != '#') {
      p.link.address = AddressBytes(p.target);
      links.push_back(std::move(p.link));
      continue;
    }
    auto at = anchors_.find(p.target.substr(1));
    if (at == anchors_.end()) {
      // Only a warning: the link's text stays in the book and just the link is left out.
      AddWarning(diags_, p.number, p.column,
                 "no line has {anchor " + Utf8(p.target.substr(1)) +
                     "}, so this link leads nowhere and is left out");
      continue;
    }
    p.link.targetLine = static_cast<uint32_t>(at->second);
    links.push_back(std::move(p.link));
  }
  out_.links = MakeLinkBlock(std::move(links));
}

// Adds one to both sizes for the byte that ends each line, so the figures match what the lines
// take in the store. Text lines are counted a second time on their own.
void Compiler::Count(const PreparedLine& p, std::size_t stored) {
  out_.stats.plainBytes += p.unpackedSize + 1;
  out_.stats.packedBytes += stored + 1;
  if (p.textLine) {
    out_.stats.textPlainBytes += p.unpackedSize + 1;
    out_.stats.textPackedBytes += stored + 1;
  }
}

// A large book's line is stored as it comes, laid end to end with the others.
void Compiler::StoreLarge(const PreparedLine& p, int number) {
  // Packed before the size is reckoned, as the limit applies to what is stored. Run has set the
  // dictionary for every large book before the first line arrives.
  std::string stored = StoredBytes(p, *largeDictionary_);
  // Past the text, the image holds a header, the dictionary and four bytes a line.
  uint64_t image = LargeHeaderSize + HeaderSize + DictionarySize + book_.text.size() +
                   stored.size() + 1 + 4 * (uint64_t{bookLines_} + 2) +
                   (LargeMenuRecordSize + 4) * book_.sectionStarts.size() + menuTextBytes_;
  // Tested before the line is added, so the text stays below the limit and the offsets noted below
  // fit 32 bits. The reckoning allows two offsets beyond the lines stored so far: this line's, and
  // the closing one that FinishLarge adds.
  if (image > MaxLargeImage) {
    AddError(diags_, number, 0,
             "the book does not fit: by this line it takes more than a large image holds (4 GiB)");
    full_ = true;
    return;
  }
  Count(p, stored.size());
  // The offset must be taken before the text is appended. With stored lines of 2 and 1 bytes the
  // starts are 0 and 3, and the closing offset is 5.
  book_.lineStarts.push_back(static_cast<uint32_t>(book_.text.size()));
  book_.text.insert(book_.text.end(), stored.begin(), stored.end());
  book_.text.push_back(LineEnd);
  ++bookLines_;
}

// The last part of a path in code page 437, "?" for what it lacks.
std::string InfoFileName(std::string_view path) {
  if (std::size_t slash = path.rfind('/'); slash != std::string_view::npos)
    path.remove_prefix(slash + 1);
  std::string out;
  for (char32_t c : Utf32(path)) {
    // Each character gives exactly one byte, so cutting the result to the capacity does not split
    // a character.
    std::optional<uint8_t> b = c >= 32 ? UnicodeToCp437(c) : std::nullopt;
    out.push_back(b ? static_cast<char>(*b) : '?');
  }
  return out.substr(0, header::InfoLineCapacity);
}

// Fills the info screen of a book whose source gives no .info: the title and an empty line if
// there is a title, then the file name and a last line. Without a name to show, the lines stay
// empty.
void Compiler::DefaultInfo() {
  if (!book_.infoLines.empty() || name_.empty()) return;
  if (!book_.title.empty()) book_.infoLines = {book_.title, ""};
  book_.infoLines.push_back(InfoFileName(name_));
  book_.infoLines.push_back("made by tomec");
}

// Makes the checks that need the whole book and then the image. Messages from all the checks are
// gathered before the first return for errors, so the author sees them together. A classic book
// gets its dictionary here, then its packed lines, and last the image.
void Compiler::Finish() {
  DefaultInfo();
  // A book that filled up stopped reading early, so the waiting section may well have lines that
  // were not reached.
  if (pending_ && !full_)
    AddError(diags_, pending_->number, 0, "a section needs at least one line after it");
  if (entriesGiven_ && !settings_.packed) {
    AddError(diags_, 0, 0,
             "dictionary entries (.entry) are for packed books; this one has .pack off");
  }
  if (book_.menuEntries.size() == 1) {
    AddWarning(diags_, entrySourceLines_[0], 0,
               "the reader shows a contents menu only with 2 or more entries");
  }
  if (large_) return FinishLarge();
  if (book_.menuEntries.size() >= static_cast<std::size_t>(ThreeColumnEntries)) {
    for (std::size_t i = 0; i < book_.menuEntries.size(); ++i) {
      if (book_.menuEntries[i].size() > ThreeColumnWidth) {
        AddWarning(diags_, entrySourceLines_[i], 0,
                   "with 33 or more entries the menu shows only the first 22 characters of each",
                   Group::MenuColumns);
      }
    }
  }
  ResolveLinks();
  // Warned of only when there are no errors, since errors may be the very reason that no line was
  // taken.
  if (bookLines_ == 0 && !HasErrors(diags_)) {
    AddWarning(diags_, 0, 0, "the source has no book lines, so the book is empty");
  }
  const std::vector<PreparedLine>& prepared = prepared_;
  // Leaves the image empty, which is how the caller learns of the failure, and spares the choice
  // of a dictionary that would not be used.
  if (HasErrors(diags_)) return;

  if (settings_.packed && !entriesGiven_) {
    std::vector<std::string_view> texts;
    for (const PreparedLine& p : prepared) {
      // Only what packing can change counts: lines that may not be packed, and the prefix that is
      // kept as it is, would lead the choice astray.
      if (p.packable) texts.push_back(std::string_view(p.bytes).substr(p.keptPrefix));
    }
    // The views point into prepared_, which must stay unchanged until the choice is made.
    book_.dictionary = ChooseDictionary(texts);
  }
  DictionaryIndex dictionary(book_.dictionary);
  for (const PreparedLine& p : prepared) {
    book_.lines.push_back(StoredBytes(p, dictionary));
    Count(p, book_.lines.back().size());
  }
  book_.packed = settings_.packed;
  book_.leftMargin = settings_.leftMargin;
  ImageOutcome image = WriteImage(book_);
  // Packed as well as it is, the text still overflows the stores.
  if (!image.error.empty()) return Outgrown();
  out_.image = std::move(image.image);
  out_.stats.lines = static_cast<int>(bookLines_);
  out_.stats.sections = static_cast<int>(book_.sectionStarts.size());
}

// The lines are packed and stored already, so only the closing offset, the settings and the
// statistics are left before the image is written.
void Compiler::FinishLarge() {
  if (bookLines_ == 0) {
    // An empty large book is an error, while an empty classic one gets a warning. When lines are
    // missing because of other errors, those have been told and this one is not added.
    if (!HasErrors(diags_)) AddError(diags_, 0, 0, "a large book needs at least one line");
    return;
  }
  if (HasErrors(diags_)) return;
  // The end of the text, as one more start: with it the last line's length follows from two
  // neighbouring offsets like that of any other.
  book_.lineStarts.push_back(static_cast<uint32_t>(book_.text.size()));
  book_.packed = settings_.packed;
  book_.leftMargin = settings_.leftMargin;
  out_.stats.lines = static_cast<int>(bookLines_);
  // Taken before the book is moved into WriteLargeImage, as the section list goes with it.
  out_.stats.sections = static_cast<int>(book_.sectionStarts.size());
  out_.stats.large = true;
  ImageOutcome image = WriteLargeImage(std::move(book_));
  if (!image.error.empty()) return AddError(diags_, 0, 0, image.error);
  out_.image = std::move(image.image);
}

// The lines of the source as the compiler reads them: without a UTF-8 mark,
// a CR before the line end, or (with dotted) any line that does not start with "."
template <typename Each>
void ForEachRawLine(std::string_view source, bool dotted, Each each) {
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  for (int number = 1; !source.empty(); ++number) {
    std::size_t end = source.find('\n');
    std::string_view raw = source.substr(0, end);
    // Each round takes a line and its line end. "a\nb\n" and "a\nb" both give two lines, and a
    // line end at the very end of the source opens no further one.
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
    // A line that is passed over still counts, so the numbers are the same in both of Run's
    // passes.
    if (dotted && (raw.empty() || raw[0] != '.')) continue;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (!each(raw, number)) return;
  }
}

// Calls line(text, number, at) for each line of the source that is UTF-8
// text, at where it starts in the source, and notUtf8(number, column) for each
// other, while line returns true.
template <typename Line, typename NotUtf8>
void ForEachLine(std::string_view source, bool dotted, Line line, NotUtf8 notUtf8) {
  // One buffer serves all the lines, so the text handed to line holds only during that call.
  std::u32string text;
  ForEachRawLine(source, dotted, [&](std::string_view raw, int number) {
    std::size_t badAt = 0;
    if (DecodeUtf8(raw, text, badAt)) return line(text, number, raw.data());
    // After a failed decoding, text holds the characters before the bad byte, so one more than
    // their count is its column. Reading goes on, and later lines are checked as well.
    notUtf8(number, static_cast<int>(text.size()) + 1);
    return true;
  });
}

// A large book's lines are packed as they come, so its dictionary must be chosen before the
// reading starts. The pieces begin at even distances: in a source of 64 MiB one every MiB, each of
// some 8 KiB. In a small source the distance is the piece's own length, so practically the whole
// text is read.
std::vector<std::string> Compiler::SampleDictionary(std::string_view source) const {
  std::size_t piece = DictionarySample / SamplePieces;
  std::size_t stride = std::max(source.size() / SamplePieces, piece);
  std::vector<std::string> texts;
  std::u32string text;
  // Messages and counts from the sample are thrown away. Run reads the same lines again, and they
  // would otherwise be told or counted twice.
  Diagnostics ignored;
  Substitutions substitutions;
  for (std::size_t at = 0; at < source.size(); at += stride) {
    std::string_view part = source.substr(at);
    // A piece starts at a line's start, and reads whole lines.
    if (at > 0) {
      std::size_t next = part.find('\n');
      // No line starts after this place, so no later piece can find one either.
      if (next == std::string_view::npos) break;
      part.remove_prefix(next + 1);
    }
    std::size_t taken = 0;
    ForEachRawLine(part, false, [&](std::string_view raw, int) {
      taken += raw.size() + 1;
      std::size_t badAt = 0;
      SourceLine line;
      PreparedLine p;
      if (DecodeUtf8(raw, text, badAt) &&
          ReadBookLine(text, 0, line, ignored, options_.substitute ? &substitutions : nullptr) &&
          PrepareLine(line, layout_, p, ignored) && p.packable) {
        // Copied, because p is gone before the next line is read.
        texts.push_back(p.bytes.substr(p.keptPrefix));
      }
      // Ends the piece with the line that brings it to its length, line ends included.
      return taken < piece;
    });
  }
  return ChooseDictionary(std::vector<std::string_view>(texts.begin(), texts.end()));
}

// The pages of a large book's source that its reading has passed, given back
// to the system as it goes: nothing reads them again, and the text laid out
// from them would otherwise be held beside the whole source.
class PassedPages {
 public:
  // Without an owner, or when the source is not part of the owner's bytes, from_ stays null and
  // Reached does nothing. Pages given back read as zeros afterwards, so the start is rounded up in
  // order not to lose bytes that share the first page.
  PassedPages(std::string_view source, const std::vector<uint8_t>* owner) {
    const char* bytes = owner ? reinterpret_cast<const char*>(owner->data()) : nullptr;
    // Only pages wholly inside the owner's bytes go.
    if (bytes && source.data() >= bytes && source.data() + source.size() <= bytes + owner->size()) {
      from_ = RoundUp(source.data());
    }
  }
  void Reached(const char* at) {
    // Waits until 16 MiB have been passed, so that the system is asked rarely and not at every
    // line.
    if (!from_ || at < from_ + Step) return;
    // Rounded down, because the page that holds the current line is still being read.
    const char* to = RoundDown(at);
    ::madvise(const_cast<char*>(from_), static_cast<std::size_t>(to - from_), MADV_DONTNEED);
    from_ = to;
  }

 private:
  static constexpr std::ptrdiff_t Step = 16 << 20;
  static uintptr_t Page() { return static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE)); }
  // Clearing the low bits works because a page's size is a power of two.
  static const char* RoundDown(const char* p) {
    return reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) & ~(Page() - 1));
  }
  // With pages of 4096 bytes, 4097 goes to 8192 while 4096 stays where it is.
  static const char* RoundUp(const char* p) { return RoundDown(p + Page() - 1); }
  const char* from_ = nullptr;
};

// Reads the source for its settings, prepares the dictionary and room for a large book, reads it
// again for its lines, and finishes. It returns an empty outcome when a classic book stopped for
// want of room; that is no error of the source, and CompileSource deals with it.
CompileOutcome Compiler::Run(std::string_view source) {
  // The settings a line's layout depends on may stand anywhere; a first
  // compiler reads only them, as this one will.
  Compiler settings(options_);
  // Messages of this pass stay in the first compiler and are lost with it, and lines that are not
  // UTF-8 are passed over in silence. The second pass meets the same lines and tells of them.
  ForEachLine(
      source, true,
      [&](std::u32string_view text, int number, const char*) {
        std::u32string_view keyword = DirectiveShape(text);
        if (keyword == U"margin" || keyword == U"pack" || keyword == U"large" ||
            keyword == U"entry")
          settings.Line(text, number);
        return true;
      },
      [](int, int) {});
  // From here on the layout is fixed. Both this and large_ must be in place before the first call
  // of Line.
  layout_ = settings.settings_;
  large_ = large_ || settings.large_;
  if (large_) {
    if (!layout_.packed) {
      // An unpacked book gets an empty dictionary, so that StoreLarge can use one in every case.
      largeDictionary_.emplace(std::vector<std::string>{});
    } else if (settings.entriesGiven_) {
      // These entries are not put into book_ here: the second pass reads the .entry lines again
      // and does that.
      largeDictionary_.emplace(settings.book_.dictionary);
    } else {
      // No .entry line will fill the book's dictionary in this case, so the chosen one is put
      // there directly. The image must hold the very dictionary its lines are packed with.
      book_.dictionary = SampleDictionary(source);
      largeDictionary_.emplace(book_.dictionary);
    }
    // The text is laid out where the image will hold it: reserved, not yet
    // touched, so that a text of a gigabyte never moves.
    book_.text.reserve(
        std::min<uint64_t>(source.size() + (source.size() >> 3) + 4096, MaxLargeImage));
    // Two more than the line ends: one for a last line without a line end and one for the closing
    // offset.
    std::size_t lines = static_cast<std::size_t>(std::count(source.begin(), source.end(), '\n'));
    book_.lineStarts.reserve(lines + 2);
  }
  // Only a large compile may give the source back. A classic one may still outgrow its image, and
  // CompileSource then needs the same source again.
  PassedPages passed(source, large_ ? options_.freeAfterReading : nullptr);
  ForEachLine(
      source, false,
      [&](std::u32string_view text, int number, const char* at) {
        // Called before the line is handled, with its start, so everything before this place is
        // done with. The line itself has been decoded into a buffer of its own.
        passed.Reached(at);
        Line(text, number);
        // A large image that is full ends the reading too, long before line
        // numbers could run past an int.
        return !tooLarge_ && !(large_ && full_);
      },
      [&](int number, int column) { AddError(diags_, number, column, "this is not UTF-8 text"); });
  // What was gathered so far is dropped, warnings included, since the large compile will find them
  // again.
  if (tooLarge_) return {};
  // The source's memory goes before the image is put together, so that the two are not held at
  // once. Nothing from here on may look at the source.
  if (large_ && options_.freeAfterReading) std::vector<uint8_t>().swap(*options_.freeAfterReading);
  Finish();
  // Checks made at the end refer to lines all over the source, so the messages are put in order
  // before they are shown.
  diags_.Sort();
  out_.diagnostics = std::move(diags_);
  if (HasErrors(out_.diagnostics)) {
    // Keeps the promise that an outcome with errors carries nothing that could be written.
    out_.image.clear();
    out_.links.clear();
  }
  return std::move(out_);
}

}  // namespace

// Tries the classic image first unless a large one is asked for, and goes on to a large one only
// when the book does not fit. A source with .large is made large within the first try, which then
// cannot outgrow anything.
CompileOutcome CompileSource(std::string_view source, const CompileOptions& options,
                             std::string_view name) {
  if (options.format != ImageFormat::Large) {
    Compiler classic(options, name);
    CompileOutcome c = classic.Run(source);
    // Asked after the whole Run, because Finish may be the one to find that the packed text does
    // not fit.
    if (!classic.TooLarge()) return c;
    if (options.format == ImageFormat::Classic) {
      // The caller insisted on the classic form, so it gets an outcome without an image and this
      // mark to tell why.
      c.outgrown = true;
      return c;
    }
  }
  CompileOptions large = options;
  large.format = ImageFormat::Large;
  // A new compiler, not the old one: the first holds lines, sections and directives from the part
  // it had read.
  return Compiler(large, name).Run(source);
}

// Lays out and packs one line on its own, by the same steps as a whole book. A directive, or a
// line with any error, gives false and leaves stored untouched. No characters are replaced here,
// and without a dictionary an empty one is used.
bool CompileBookLine(std::u32string_view line, const LineSettings& settings,
                     const DictionaryIndex* dictionary, std::string& stored) {
  Diagnostics diags;
  SourceLine source;
  PreparedLine prepared;
  if (!ReadBookLine(line, 1, source, diags, nullptr) ||
      !PrepareLine(source, settings, prepared, diags) || HasErrors(diags)) {
    return false;
  }
  stored = StoredBytes(prepared, dictionary ? *dictionary : DictionaryIndex({}));
  return true;
}

bool IsDirectiveKeyword(std::u32string_view keyword) {
  for (std::u32string_view k : Keywords) {
    if (k == keyword) return true;
  }
  return false;
}

// Gives the word after the dot when a blank or the end of the line follows it, whether or not such
// a directive exists. ".menu-style 2" gives "menu-style"; "...and", ".Title" and ".text" followed
// by a tab give nothing. The result is a view into the line.
std::u32string_view DirectiveShape(std::u32string_view line) {
  if (line.size() < 2 || line[0] != '.') return {};
  std::size_t end = 1;
  while (end < line.size() && ((line[end] >= 'a' && line[end] <= 'z') || line[end] == '-')) ++end;
  if (end == 1 || (end < line.size() && line[end] != ' ')) return {};
  return line.substr(1, end - 1);
}

bool LooksLikeDirective(std::u32string_view line) {
  if (line.size() < 2 || line[0] != '.') return false;
  std::size_t end = 1;
  auto letter = [](char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  while (end < line.size() && (letter(line[end]) || line[end] == '-')) ++end;
  return end > 1 && letter(line[1]) &&
         (end == line.size() || line[end] == ' ' || line[end] == '\t');
}

}  // namespace tome
