// The characters of a book source: UTF-8 in, code page 437 out, and the
// braced markup that says what plain text cannot ({b}, {tab}, {═*78},
// {yellow on blue} ...). Parsing turns source text into the bytes of a book
// line; rendering turns a line's bytes back into source text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tomec/diagnostics.h"
#include "tomec/substitute.h"

namespace tome {

// Decodes UTF-8; on a malformed sequence returns false with badAt its byte offset.
bool DecodeUtf8(std::string_view bytes, std::u32string& out, std::size_t& badAt);
std::string Utf8(std::u32string_view text);
// Decodes UTF-8, leaving out what is malformed from its first bad byte on.
std::u32string Utf32(std::string_view bytes);
// Source text as a message quotes it, safe to print on a terminal: in single
// quotes, control characters written as \x1b, cut at 80 characters with "...".
std::string QuotedSource(std::u32string_view text);

// An attribute written as "yellow on blue", "white" (on black) or "#1E".
std::optional<uint8_t> ParseColour(std::u32string_view text);
std::string ColourName(uint8_t attr);

// One byte of a book line as the source gave it: a character, or a code that
// the reader acts on (colour codes, tab, form feed, the page mark "~").
struct MarkedByte {
  uint8_t byte = 0;
  bool code = false;
  uint8_t attr = 0x07;  // rows of cells only
  int column = 0;       // the source column it came from
};

// {link TARGET}text{/link}: the bytes from..to (exclusive) of the line lead
// to TARGET, "#" and an anchor's name or an address such as https://...
struct MarkedLink {
  std::size_t from = 0;
  std::size_t to = 0;
  std::u32string target;
  int column = 0;  // the source column of its tag
};

struct MarkedLine {
  std::vector<MarkedByte> bytes;
  bool attributes = false;  // a row of cells that names its colours
  std::vector<MarkedLink> links;
  // {anchor NAME}: names this line as a place links lead to.
  std::vector<std::u32string> anchors;
};

// Whether a link's target is an address of the outside (it names a scheme, as
// in https: or mailto:).
bool IsOutsideAddress(std::u32string_view target);

enum class MarkupContext { Text, Cells };

// Parses source text whose first character stands in column firstColumn of
// source line sourceLine. Returns false (with errors added) when the text
// holds something the context cannot say. With substitutions, a character that
// code page 437 lacks is replaced, and counted there, instead of refused.
bool ParseMarkup(std::u32string_view text, int sourceLine, int firstColumn, MarkupContext context,
                 MarkedLine& out, Diagnostics& diags, Substitutions* substitutions = nullptr);

// The characters of code page 437 (as bytes) that stand for c: c itself, or
// with substitutions its nearest equivalent; nothing when c cannot stand in a
// line (a control character, or one code page 437 lacks).
bool EncodeCharacter(char32_t c, Substitutions* substitutions, std::string& bytes);

// Source text for the bytes of a text line, codes included.
std::string RenderText(std::string_view bytes);
// Source text for characters only: every byte as its glyph.
std::string RenderCharacters(std::string_view bytes);
// Source text for a row of cells; with attributes, colours are named.
struct Cell {
  uint8_t attr = 0x07;
  uint8_t ch = ' ';
};
std::string RenderCells(const std::vector<Cell>& cells, bool attributes);

}  // namespace tome
