/*
 * Translates between book source text and code page 437 bytes, in both directions. ParseMarkup
 * walks a line once from left to right: at a "{" it tries link tags, then the short tags, and what
 * neither reader accepts is taken as an ordinary character. It records problems and carries on, so
 * one pass can report several, and its return value tells whether there was an error. The Render
 * functions build source text beside a flag per character that tells literal characters from
 * generated tags, and EscapeBraces can ask ReadTag itself which literal braces need doubling.
 */
#include "tomec/markup.h"

#include <array>

#include "format/cp437.h"
#include "format/link_block.h"

namespace tome {

namespace {

// A name's index is its colour number: the low four bits of an attribute pick the foreground and
// the high four the background, so "yellow on blue" is 14 and 1, or 0x1E. Reordering would change
// both parsing and rendering.
constexpr std::array<std::string_view, 16> ColourNames = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white"};

struct CodeTag {
  std::u32string_view name;
  uint8_t byte;
};
// Read both ways: ReadTag looks up a byte by name, and RenderText a name by byte, so names and
// bytes must each stay unique.
constexpr std::array<CodeTag, 9> CodeTags = {{{U"b", 6},
                                              {U"/b", 5},
                                              {U"i", 16},
                                              {U"/i", 17},
                                              {U"u", 3},
                                              {U"/u", 4},
                                              {U"tab", 9},
                                              {U"ff", 12},
                                              {U"~", 126}}};

// The longest tag text looked for; anything longer is ordinary text.
constexpr std::size_t MaxTagLength = 40;

// Which fields count depends on kind: byte for Code and Colour, repeated and count for Repeat.
// ParseMarkup moves on by length whatever the kind.
struct Tag {
  enum Kind { Brace, Code, Repeat, Colour } kind;
  std::size_t length;  // source characters the tag takes, braces included
  uint8_t byte = 0;    // the code, or the colour attribute
  char32_t repeated = 0;
  int count = 0;
};

// Three digits at most keep the value at 999 or below, so it cannot overflow; the narrower range
// of 1 to 255 is checked by ParseMarkup, which can give a message for it.
std::optional<int> Digits(std::u32string_view s) {
  if (s.empty() || s.size() > 3) return std::nullopt;
  int v = 0;
  for (char32_t c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<int>(c - '0');
  }
  return v;
}

// What a "{" at the start of text begins, if it begins markup at all.
std::optional<Tag> ReadTag(std::u32string_view text) {
  if (text.size() < 2 || text[0] != '{') return std::nullopt;
  // Tested first, so "{{" is a brace whatever follows: "{{b}" is the text "{b}" and no code.
  if (text[1] == '{') return Tag{Tag::Brace, 2};
  // No tag is longer, so the search stops there: a line of braces stays linear.
  std::size_t close = text.substr(0, MaxTagLength + 1).find('}', 2);
  if (close == std::u32string_view::npos) return std::nullopt;
  // {c*N}: the character may itself be "}".
  if (text.size() > 3 && text[2] == '*') {
    // In "{}*5}" the repeated character is at 1 and this search, from 3, finds the closing brace
    // at 4; the count is then "5" and the length 5. Without a valid number the text is still tried
    // as a name or colour below.
    std::size_t end = text.substr(0, MaxTagLength + 1).find('}', 3);
    if (end != std::u32string_view::npos) {
      if (std::optional<int> n = Digits(text.substr(3, end - 3))) {
        return Tag{Tag::Repeat, end + 1, 0, text[1], *n};
      }
    }
  }
  std::u32string_view inside = text.substr(1, close - 1);
  for (const CodeTag& t : CodeTags) {
    if (inside == t.name) return Tag{Tag::Code, close + 1, t.byte};
  }
  if (std::optional<uint8_t> attr = ParseColour(inside)) {
    return Tag{Tag::Colour, close + 1, *attr};
  }
  return std::nullopt;
}

std::optional<int> ColourNumber(std::u32string_view name) {
  std::string n;
  for (char32_t c : name) {
    // Non-ASCII characters are refused before the cast to char, which could otherwise cut one down
    // to a letter that matches.
    if (c > 127) return std::nullopt;
    n.push_back(static_cast<char>(c));
  }
  if (n.size() >= 4 && n.compare(n.size() - 4, 4, "gray") == 0) n.replace(n.size() - 4, 4, "grey");
  for (std::size_t i = 0; i < ColourNames.size(); ++i) {
    if (n == ColourNames[i]) return static_cast<int>(i);
  }
  return std::nullopt;
}

int HexDigit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

std::string CharName(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  if (c < 32 || c == 127) return code;
  std::string out = "'";
  AppendUtf8(out, c);
  return out + "' (" + code + ")";
}

// The source form of text in which literal marks the characters that stand
// for themselves: such a "{" is doubled where it would start markup, or
// everywhere when always is set.
std::string EscapeBraces(const std::u32string& text, const std::vector<bool>& literal,
                         bool always) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The test sees the text that follows, generated tags included: a literal "{" before a
    // generated {b} would read as "{{", so it is doubled and gives "{{{b}". literal must be as
    // long as text.
    if (literal[i] && text[i] == '{' && (always || ReadTag(std::u32string_view(text).substr(i)))) {
      out += '{';
    }
    AppendUtf8(out, text[i]);
  }
  return out;
}

// The longest link target a tag holds; past that the tag is not read as one.
constexpr std::size_t MaxLinkTagLength = 2100;

// {link TARGET}, {/link} or {anchor NAME} at the start of text: its length and
// what it names (empty for {/link}); nothing when text starts with none.
struct LinkTag {
  enum Kind { Open, Close, Anchor } kind;
  std::size_t length;
  std::u32string_view name;
};
std::optional<LinkTag> ReadLinkTag(std::u32string_view text) {
  if (text.starts_with(U"{/link}")) return LinkTag{LinkTag::Close, 7, {}};
  for (auto [prefix, kind] : {std::pair{std::u32string_view(U"{link "), LinkTag::Open},
                              std::pair{std::u32string_view(U"{anchor "), LinkTag::Anchor}}) {
    if (!text.starts_with(prefix)) continue;
    // The window of 2100 characters leaves room for names of up to 2093 after "{link ", more than
    // the 2048 ParseMarkup allows, so a slightly long address is still read as a tag and gets its
    // error message instead of being shown as text.
    std::size_t close = text.substr(0, MaxLinkTagLength).find('}', prefix.size());
    if (close == std::u32string_view::npos) return std::nullopt;
    std::u32string_view name = text.substr(prefix.size(), close - prefix.size());
    // Ordinary prose such as "{link to it}" has a blank in the name, so it stays text.
    if (name.empty() || name.find_first_of(U" \t{") != std::u32string_view::npos)
      return std::nullopt;
    return LinkTag{kind, close + 1, name};
  }
  return std::nullopt;
}

}  // namespace

// Checks form only: a letter, then letters, digits, "+", "-" or "." up to the first colon, and at
// least one character after it. "mailto:a" passes, "https:" and ":x" do not.
bool IsOutsideAddress(std::u32string_view target) {
  std::size_t colon = target.find(':');
  if (colon == 0 || colon == std::u32string_view::npos) return false;
  auto letter = [](char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(target[0])) return false;
  for (char32_t c : target.substr(0, colon)) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return colon + 1 < target.size();
}

bool DecodeUtf8(std::string_view bytes, std::u32string& out, std::size_t& badAt) {
  out.clear();
  for (std::size_t i = 0; i < bytes.size();) {
    auto b = static_cast<uint8_t>(bytes[i]);
    int extra = b < 0x80             ? 0
                : (b & 0xE0) == 0xC0 ? 1
                : (b & 0xF0) == 0xE0 ? 2
                : (b & 0xF8) == 0xF0 ? 3
                                     : -1;
    // A sequence cut off by the end of the input fails here, so the loop below cannot read past
    // it.
    if (extra < 0 || bytes.size() - i <= static_cast<std::size_t>(extra)) {
      badAt = i;
      return false;
    }
    // Keeps the lead byte's payload bits: the mask is 0x1F, 0x0F or 0x07 for one, two or three
    // further bytes. For C3 A9 that leaves 3, and 3 << 6 | 0x29 is U+00E9.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      auto next = static_cast<uint8_t>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) {
        badAt = i;
        return false;
      }
      c = c << 6 | (next & 0x3F);
    }
    constexpr char32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses forms longer than needed (C0 80 decodes to 0, below 0x80), surrogates and values
    // past U+10FFFF. badAt is the start of the sequence, not the byte that spoiled it.
    if (c < Smallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      badAt = i;
      return false;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

std::u32string Utf32(std::string_view bytes) {
  std::u32string out;
  std::size_t badAt = 0;
  // The result can be ignored because DecodeUtf8 leaves in out what it decoded before the bad
  // sequence.
  DecodeUtf8(bytes, out, badAt);
  return out;
}

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

std::string QuotedSource(std::u32string_view text) {
  constexpr std::size_t Shown = 80;
  std::string out = "'";
  for (std::size_t i = 0; i < text.size() && i < Shown; ++i) {
    char32_t c = text[i];
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned>(c));
      out += code;
    } else {
      AppendUtf8(out, c);
    }
  }
  return out + (text.size() > Shown ? "...'" : "'");
}

std::optional<uint8_t> ParseColour(std::u32string_view text) {
  if (text.size() == 3 && text[0] == '#') {
    int hi = HexDigit(text[1]), lo = HexDigit(text[2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    return static_cast<uint8_t>(hi << 4 | lo);
  }
  std::size_t on = text.find(U" on ");
  // Without " on " the search gives npos, so the whole text is the foreground and the background
  // is 0, black.
  std::optional<int> fore = ColourNumber(text.substr(0, on));
  std::optional<int> back = on == std::u32string_view::npos ? 0 : ColourNumber(text.substr(on + 4));
  if (!fore || !back) return std::nullopt;
  return static_cast<uint8_t>(*back << 4 | *fore);
}

std::string ColourName(uint8_t attr) {
  return std::string(ColourNames[attr & 0x0F]) + " on " + std::string(ColourNames[attr >> 4]);
}

bool EncodeCharacter(char32_t c, Substitutions* substitutions, std::string& bytes) {
  bytes.clear();
  if (c < 32 || c == 127) return false;
  if (std::optional<uint8_t> byte = UnicodeToCp437(c, true)) {
    bytes.push_back(static_cast<char>(*byte));
    return true;
  }
  if (!substitutions) return false;
  SubstitutionKind kind;
  // Each character of the replacement must itself be in code page 437, as the lookup is
  // dereferenced unchecked. The replacement may be longer than one character, so callers loop over
  // bytes.
  for (char32_t r : Substitute(c, kind))
    bytes.push_back(static_cast<char>(*UnicodeToCp437(r, true)));
  substitutions->Add(kind);
  return true;
}

bool ParseMarkup(std::u32string_view text, int sourceLine, int firstColumn, MarkupContext context,
                 MarkedLine& out, Diagnostics& diags, Substitutions* substitutions) {
  // out is added to and not cleared, and link offsets count from the start of out.bytes, so it
  // should come in empty.
  const bool cells = context == MarkupContext::Cells;
  bool ok = true;
  auto fail = [&](std::size_t at, std::string message) {
    AddError(diags, sourceLine, firstColumn + static_cast<int>(at), std::move(message));
    ok = false;
  };
  uint8_t attr = 0x07;
  std::string encoded;
  auto put = [&](uint8_t byte, bool code, std::size_t at) {
    out.bytes.push_back({byte, code, attr, firstColumn + static_cast<int>(at)});
  };
  MarkedLink openLink;
  bool linkOpen = false;
  bool linkRefused = false;  // its {/link} needs no message of its own
  auto closeLink = [&] {
    // A link around no bytes, as in "{link #a}{/link}", is dropped.
    if (linkOpen && out.bytes.size() > openLink.from) {
      openLink.to = out.bytes.size();
      out.links.push_back(openLink);
    }
    linkOpen = false;
  };
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = text[i];
    if (std::optional<LinkTag> link = c == '{' ? ReadLinkTag(text.substr(i)) : std::nullopt) {
      if (cells) {
        // Its {/link} is told of with its {link}.
        if (link->kind != LinkTag::Close)
          fail(i, "a row of cells has no links or anchors; they go in text lines");
      } else if (link->kind == LinkTag::Anchor) {
        out.anchors.emplace_back(link->name);
      } else if (link->kind == LinkTag::Close) {
        if (!linkOpen && !linkRefused)
          fail(i, "{/link} without a {link ...} before it in the line");
        closeLink();
        linkRefused = false;
      } else if (link->name[0] != '#' && !IsOutsideAddress(link->name)) {
        fail(i,
             "a link leads to #NAME, a place an {anchor NAME} names, or to an address "
             "such as https://...");
        linkRefused = true;
      } else if (link->name.size() == 1 || link->name.size() > MaxLinkAddress) {
        fail(i, link->name.size() == 1 ? "a link to # needs the name of an anchor"
                                       : "a link's address is at most 2048 characters");
        linkRefused = true;
      } else {
        // Links do not nest: a new {link} ends the one still open.
        closeLink();
        openLink = MarkedLink{out.bytes.size(), 0, std::u32string(link->name),
                              firstColumn + static_cast<int>(i)};
        linkOpen = true;
      }
      i += link->length;
      continue;
    }
    std::optional<Tag> tag = c == '{' ? ReadTag(text.substr(i)) : std::nullopt;
    if (tag && tag->kind == Tag::Colour && !cells) {
      // Colour names are ordinary words, so plain text keeps them.
      AddWarning(diags, sourceLine, firstColumn + static_cast<int>(i),
                 "colours such as " + Utf8(text.substr(i, tag->length)) +
                     " are for rows of cells (.cells), so this is shown as written; text uses "
                     "{b}, {i} and {u}",
                 Group::ColourInText);
      // With the tag gone, the brace and the letters after it are handled as ordinary characters,
      // and the warning does not fail the line.
      tag.reset();
    }
    if (tag) {
      switch (tag->kind) {
        case Tag::Brace:
          put('{', false, i);
          break;
        case Tag::Code:
          if (cells) {
            fail(i, "a row of cells has no codes such as " + Utf8(text.substr(i, tag->length)) +
                        "; name its colours instead, as in {yellow on blue}");
          } else {
            put(tag->byte, true, i);
          }
          break;
        case Tag::Colour:
          // The colour holds for the cells that follow until another is named; the tag itself adds
          // no byte.
          attr = tag->byte;
          out.attributes = true;
          break;
        case Tag::Repeat: {
          if (tag->count < 1 || tag->count > 255) {
            fail(i, "a repetition count is 1 to 255");
          } else if (!EncodeCharacter(tag->repeated, substitutions, encoded)) {
            fail(i + 1,
                 CharName(tag->repeated) + " cannot be repeated: it is not in code page 437");
          } else {
            for (int k = 0; k < tag->count; ++k) {
              // Bytes from one repetition share the brace's column. A character replaced by two
              // bytes with a count of 3 gives six.
              for (char b : encoded) put(static_cast<uint8_t>(b), false, i);
            }
          }
          break;
        }
      }
      i += tag->length;
      continue;
    }
    if (c == '{' && cells &&
        text.substr(i, MaxTagLength + 1).find('}') != std::u32string_view::npos) {
      AddWarning(diags, sourceLine, firstColumn + static_cast<int>(i),
                 "this is not markup, so the row shows it as written; write {{ for a brace",
                 Group::BraceInCells);
    }
    if (c == '\t' || c == '\f') {
      if (cells) {
        fail(i, "a row of cells has no tabs or form feeds; write blanks, as in { *8}");
      } else {
        put(c == '\t' ? 9 : 12, true, i);
      }
    } else if (c == '\r') {
      fail(i,
           "control character U+000D (a carriage return) in the text; if the file ends its "
           "lines with a carriage return alone, convert them to line feeds, as in "
           "tr '\\r' '\\n'");
    } else if (c < 32 || c == 127) {
      fail(i, "control character " + CharName(c) + " in the text");
    } else if (EncodeCharacter(c, substitutions, encoded)) {
      for (char b : encoded) put(static_cast<uint8_t>(b), false, i);
    } else {
      AddError(diags, sourceLine, firstColumn + static_cast<int>(i),
               CharName(c) + " is not in code page 437", Group::Unencodable);
      ok = false;
    }
    ++i;
  }
  // A link left open ends with its line.
  closeLink();
  return ok;
}

std::string RenderText(std::string_view bytes) {
  std::u32string text;
  std::vector<bool> literal;
  for (char ch : bytes) {
    auto b = static_cast<uint8_t>(ch);
    std::u32string_view code;
    for (const CodeTag& t : CodeTags) {
      // A tab is written as a tab character rather than {tab}; ParseMarkup reads both as code byte
      // 9.
      if (t.byte == b && t.byte != 9) code = t.name;
    }
    if (!code.empty()) {
      text += U"{";
      text += code;
      text += U"}";
      literal.resize(text.size(), false);
    } else {
      text.push_back(b == 9 ? U'\t' : Cp437ToUnicode(b));
      literal.push_back(true);
    }
  }
  return EscapeBraces(text, literal, false);
}

std::string RenderCharacters(std::string_view bytes) {
  std::u32string text;
  for (char ch : bytes) text.push_back(Cp437ToUnicode(static_cast<uint8_t>(ch)));
  return EscapeBraces(text, std::vector<bool>(text.size(), true), false);
}

std::string RenderCells(const std::vector<Cell>& cells, bool attributes) {
  std::u32string text;
  std::vector<bool> literal;
  auto add = [&](std::u32string_view s, bool isLiteral) {
    text += s;
    literal.resize(text.size(), isLiteral);
  };
  // Makes the first cell name its colour even when its attribute is 0, the starting value of attr.
  bool named = false;
  uint8_t attr = 0;
  for (std::size_t i = 0; i < cells.size();) {
    const Cell& c = cells[i];
    if (attributes && (!named || c.attr != attr)) {
      std::string name = "{" + ColourName(c.attr) + "}";
      add(std::u32string(name.begin(), name.end()), false);
      named = true;
      attr = c.attr;
    }
    std::size_t n = 1;
    // Runs stop at 255, the largest count ParseMarkup takes: 300 equal drawing characters become
    // {═*255}{═*45}. Attributes split a run only when they are to be written.
    while (i + n < cells.size() && n < 255 && cells[i + n].ch == c.ch &&
           (!attributes || cells[i + n].attr == c.attr)) {
      ++n;
    }
    char32_t glyph = Cp437ToUnicode(c.ch);
    // Long runs of a drawing character are counted, and so are blanks at the
    // end, which an editor might trim; blanks inside stay as they look.
    bool counted = glyph == ' ' ? i + n == cells.size() : glyph != '{' && n >= 8;
    // "{" is never counted because ReadTag would take "{{*8}" for a doubled brace; it is written
    // out and doubled instead. A single blank at the end becomes "{ *1}".
    if (counted) {
      std::u32string rep = U"{";
      rep.push_back(glyph);
      rep += U"*";
      for (char d : std::to_string(n)) rep.push_back(static_cast<char32_t>(d));
      rep += U"}";
      add(rep, false);
    } else {
      for (std::size_t k = 0; k < n; ++k) add(std::u32string(1, glyph), true);
    }
    i += n;
  }
  // A row that names a colour and draws nothing says so, or it would read
  // back as a row without colours.
  if (attributes && cells.empty()) return "{" + ColourName(0x07) + "}";
  // Rows of cells warn of braces that look like a tag; a doubled one does not.
  return EscapeBraces(text, literal, true);
}

}  // namespace tome
