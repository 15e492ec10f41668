/*
 * Recovers source by writing candidate text, compiling it and keeping it only when the bytes
 * match. ExtractSource reads the image into a BookLayout, walks its lines in order, puts section
 * directives in front of the lines where they start, and takes each line's source form from
 * LineSource, which has already test-compiled that one line. HeaderSource adds the directives for
 * settings that differ from the defaults. The whole source is then compiled and compared with the
 * image, a second time with the dictionary spelled out if needed. Every failure returns an empty
 * source and an error text.
 */
#include "tomec/extractor.h"

#include <optional>

#include "format/cp437.h"
#include "format/large_image.h"
#include "format/layout.h"
#include "tomec/compiler.h"
#include "tomec/image_reader.h"
#include "tomec/markup.h"

namespace tome {

namespace {

// Indexed in step with BookLayout's bookColours, as MenuColourNames is with menuColours, so a
// colour added there needs its name here at the same position.
constexpr const char* BookColourNames[] = {"status", "text", "bold", "italic", "underline"};
constexpr const char* MenuColourNames[] = {"normal", "highlight"};

// The cast keeps bytes from 128 up from turning negative where char is signed.
std::string Characters(std::string_view bytes) {
  std::string out;
  for (char c : bytes) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

// An empty text gives the bare directive, with no blank after it.
std::string WithText(const std::string& directive, const std::string& text) {
  return text.empty() ? directive + "\n" : directive + " " + Characters(text) + "\n";
}

// The directives for whatever in the header differs from a source without any.
std::string HeaderSource(const BookLayout& b) {
  // A default layout is the yardstick, so changing a default in BookLayout also changes which
  // directives are written out.
  const BookLayout defaults;
  std::string out;
  if (!b.title.empty()) out += WithText(".title", b.title);
  if (b.leftMargin != 0) out += ".margin " + std::to_string(b.leftMargin) + "\n";
  if (b.colourScheme != defaults.colourScheme)
    out += ".scheme " + std::to_string(b.colourScheme) + "\n";
  for (std::size_t i = 0; i < b.bookColours.size(); ++i) {
    if (b.bookColours[i] == defaults.bookColours[i]) continue;
    out += std::string(".colour ") + BookColourNames[i] + " " + ColourName(b.bookColours[i]) + "\n";
  }
  if (b.menuStyle != defaults.menuStyle) out += ".menu-style " + std::to_string(b.menuStyle) + "\n";
  for (std::size_t i = 0; i < b.menuColours.size(); ++i) {
    if (b.menuColours[i] == defaults.menuColours[i]) continue;
    out += std::string(".menu-colour ") + MenuColourNames[i] + " " + ColourName(b.menuColours[i]) +
           "\n";
  }
  for (const std::string& h : b.headings) out += WithText(".heading", h);
  for (const std::string& i : b.infoLines) out += WithText(".info", i);
  if (!b.packed) out += ".pack off\n";
  return out;
}

std::string EntriesSource(const BookLayout& b) {
  // An empty entry stands for a dictionary given as empty.
  if (b.dictionary.empty()) return ".entry \"\"\n";
  // The order of the entries must stay as stored, since the codes in packed lines are positions in
  // this list.
  std::string out;
  for (const std::string& e : b.dictionary) out += ".entry \"" + Characters(e) + "\"\n";
  return out;
}

// Whether a text line can stand in the source as it is, without ".text".
bool StandsAsText(const std::string& text) {
  std::u32string line = Utf32(text);
  return DirectiveShape(line).empty() && !LooksLikeDirective(line);
}

// The text of a stored text line, dictionary codes expanded.
std::string TextOf(const std::string& stored, const BookLayout& b) {
  if (!b.packed) return stored;
  // A first byte of 1 marks a packed line whose other bytes are plain characters, so none of them
  // is expanded.
  if (!stored.empty() && stored[0] == 1) return stored.substr(1);
  std::string text;
  for (char c : stored) {
    auto byte = static_cast<uint8_t>(c);
    // Bytes below 127 and byte 255 are characters; 127 to 254 number the dictionary entries from
    // 0, so 130 stands for entry 3. A code past the dictionary's end adds nothing, and the compile
    // check in LineSource then decides whether the text still fits.
    if (byte < 127 || byte == 255) {
      text.push_back(c);
    } else if (std::size_t k = byte - 127u; k < b.dictionary.size()) {
      text += b.dictionary[k];
    }
  }
  return text;
}

// The most readable source line that compiles back to the stored bytes.
std::optional<std::string> LineSource(const std::string& stored, const BookLayout& b,
                                      const DictionaryIndex& dictionary) {
  // Order is preference, because the first candidate that compiles back wins: bare text, then
  // ".text", then ".cells".
  std::vector<std::string> candidates;
  const bool cellLine = !stored.empty() && (stored[0] == CellLineWithAttributes ||
                                            stored[0] == CellLineWithoutAttributes);
  if (cellLine) {
    bool attributes = false;
    std::vector<Cell> cells = DecodeCellLine(stored, attributes);
    std::size_t margin = b.leftMargin;
    // The size test comes first because the loop below reads the first margin cells; a line
    // shorter than the margin is offered only as ".cells".
    bool marginBlank = cells.size() >= margin;
    for (std::size_t i = 0; i < margin && marginBlank; ++i) marginBlank = cells[i].ch == ' ';
    if (!attributes && marginBlank) {
      // Perhaps a text line the compiler had to store as cells.
      std::string chars;
      // The margin's blanks are left out, since the settings below give the compiler the same left
      // margin.
      for (std::size_t i = margin; i < cells.size(); ++i)
        chars.push_back(static_cast<char>(cells[i].ch));
      std::string text = RenderCharacters(chars);
      if (StandsAsText(text)) candidates.push_back(text);
      candidates.push_back(".text " + text);
    }
    std::string row = RenderCells(cells, attributes);
    candidates.push_back(row.empty() ? ".cells" : ".cells " + row);
  } else {
    std::string text = RenderText(TextOf(stored, b));
    if (StandsAsText(text)) candidates.push_back(text);
    candidates.push_back(".text " + text);
  }
  LineSettings settings{b.packed, b.leftMargin};
  // A guess that is wrong does no harm here: it is taken only if it compiles to exactly the stored
  // bytes. When none does, the caller reports the line as having no source form.
  for (const std::string& c : candidates) {
    std::string out;
    if (CompileBookLine(Utf32(c), settings, &dictionary, out) && out == stored) return c;
  }
  return std::nullopt;
}

// When one image is the beginning of the other, i ends at the shorter one's length. The block
// names come from fixed offsets and are used only when b, the image being extracted, is not a
// large one.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const char* block = CheckLargeImage(b).kind != LargeImageKind::NotLarge ? "large image"
                      : i < FirstStoreOffset                              ? "header"
                      : i < SecondStoreOffset                             ? "first text store"
                      : i < DictionaryOffset                              ? "second text store"
                                                                          : "dictionary";
  return "the image differs from what this compiler writes at byte " + std::to_string(i) +
         " (in the " + block + "); it was not made by tomec";
}

}  // namespace

ExtractOutcome ExtractSource(const std::vector<uint8_t>& image, const std::string& helpDoc) {
  BookLayout book;
  std::string error;
  if (!ReadImage(image, book, error)) return {{}, "not a consistent book image: " + error};
  // Built from the image's own dictionary, so each line is tested against the entries it was
  // stored with and not against those a fresh compile might choose.
  DictionaryIndex dictionary(book.dictionary);
  const bool large = CheckLargeImage(image).kind == LargeImageKind::Valid;
  std::string body;
  std::size_t section = 0;
  int level = 1;
  for (std::size_t n = 1; n <= book.lines.size(); ++n) {
    for (;
         section < book.sectionStarts.size() && book.sectionStarts[section] == static_cast<int>(n);
         ++section) {
      // The level carries over from one section to the next, starting at 1, so levels 1, 2, 2, 1
      // need a directive only before the second and the fourth section.
      if (large && book.menuLevels[section] != level) {
        level = book.menuLevels[section];
        body += ".level " + std::to_string(level) + "\n";
      }
      body += section < book.menuEntries.size() ? WithText(".section", book.menuEntries[section])
                                                : ".section\n";
    }
    std::optional<std::string> line = LineSource(book.lines[n - 1], book, dictionary);
    if (!line) {
      return {{},
              "book line " + std::to_string(n) +
                  " has no source form; the image was not made by tomec"};
    }
    body += *line + "\n";
  }
  if (section < book.sectionStarts.size()) {
    return {
        {},
        "the section table does not follow the lines in order; the image was not made by tomec"};
  }
  // Kept apart from the body so that the dictionary entries can go between the two on the second
  // try.
  const std::string header = (large ? ".large\n" : "") + HeaderSource(book) +
                             (helpDoc.empty() ? "" : ".helpdoc " + helpDoc + "\n");
  // The dictionary is written out only when the compiler would not choose it by itself.
  std::string source = header + body;
  CompileOutcome again = CompileSource(source);
  // Only a packed book is tried again, as the lines of an unpacked one hold no dictionary codes.
  if (again.image != image && book.packed) {
    source = header + EntriesSource(book) + body;
    again = CompileSource(source);
  }
  if (again.image != image) {
    // Without an image there are no bytes to compare; the lines have each compiled alone by now,
    // so the message points at the header.
    if (!again.image.empty()) return {{}, FirstDifference(again.image, image)};
    return {{}, "the image's header cannot be written as source; it was not made by tomec"};
  }
  return {source, {}};
}

}  // namespace tome
