/*
 * Checks how a line of book source with tags in braces becomes the bytes the reader shows, and how
 * such bytes are written back as source. U32 decodes the UTF-8, ParseMarkup fills a MarkedLine and
 * adds what it finds wrong to a Diagnostics, and Shown makes the result comparable. The context
 * decides what is allowed: Text has codes for highlights and tabs, Cells has a colour for each
 * character. The last tests cover colour names and the UTF-8 conversion that the others rest on.
 */
#include "tomec/markup.h"

#include <gtest/gtest.h>

namespace tome {
namespace {

// Uses EXPECT because ASSERT returns without a value and so needs a void function. Malformed input
// fails the test and goes on with whatever was decoded.
std::u32string U32(const std::string& utf8) {
  std::u32string out;
  std::size_t bad = 0;
  EXPECT_TRUE(DecodeUtf8(utf8, out, bad)) << utf8;
  return out;
}

// The bytes of a parsed line, codes marked with a leading "^" so that a code
// and the character with the same byte tell apart.
std::string Shown(const MarkedLine& line) {
  std::string s;
  for (const MarkedByte& b : line.bytes) {
    if (b.code) s += '^';
    s.push_back(static_cast<char>(b.byte));
  }
  return s;
}

// For sources that must parse. It does not look at the diagnostics, so a warning would pass here.
std::string ParseText(const std::string& source) {
  MarkedLine line;
  Diagnostics d;
  EXPECT_TRUE(ParseMarkup(U32(source), 1, 1, MarkupContext::Text, line, d)) << source;
  return Shown(line);
}

// The marks matter for ♥ and {u}, which are both byte 3, and for ~ and {~}: without them a
// character and a code would compare equal. Literals are split where the next letter is a hex
// digit, as in \x06 before "bold".
TEST(Markup, TextTagsBecomeTheReadersCodes) {
  struct Case {
    std::string source, bytes;
  };
  const std::vector<Case> cases = {
      {"plain words", "plain words"},
      {"{b}bold{/b} {i}italic{/i} {u}under{/u}",
       "^\x06"
       "bold^\x05 ^\x10italic^\x11 ^\x03under^\x04"},
      {"a\tb{tab}c", "a^\tb^\tc"},
      {"page\f{ff}", "page^\x0c^\x0c"},
      {"mark{~}here", "mark^~here"},
      {"~ as a character", "~ as a character"},
      {"{{b} is written so", "{b} is written so"},
      {"{x} and {b and { stay text", "{x} and {b and { stay text"},
      {"{─*3}{}*2}", "\xc4\xc4\xc4}}"},
      {"é ß ½ ☺ ♥ ⌂", "\x82 \xe1 \xab \x01 \x03 \x7f"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseText(c.source), c.bytes) << c.source;
}

TEST(Markup, CellRowsNameTheirColours) {
  MarkedLine line;
  Diagnostics d;
  // Tags take up no cell, so a, b, c and two ═ make 5. In an attribute the background is the high
  // digit and the text colour the low one: yellow on blue is 0x1E.
  ASSERT_TRUE(
      ParseMarkup(U32("ab{yellow on blue}c{#4F}{═*2}"), 1, 1, MarkupContext::Cells, line, d));
  ASSERT_EQ(line.bytes.size(), 5u);
  EXPECT_TRUE(line.attributes);
  EXPECT_EQ(line.bytes[0].attr, 0x07) << "cells before the first colour are light grey on black";
  EXPECT_EQ(line.bytes[2].attr, 0x1E);
  EXPECT_EQ(line.bytes[2].byte, 'c');
  EXPECT_EQ(line.bytes[4].attr, 0x4F);
  EXPECT_EQ(line.bytes[4].byte, 0xCD);

  MarkedLine plain;
  ASSERT_TRUE(ParseMarkup(U32("♥ ○"), 1, 1, MarkupContext::Cells, plain, d));
  EXPECT_FALSE(plain.attributes);
  // ○ is byte 9, which in text is the code of the tab.
  EXPECT_EQ(Shown(plain), "\x03 \x09") << "in cells every glyph is a character";
}

// Columns count characters from 1, and an error in a tag points at its opening brace: in "x{-*0}"
// that is column 2. A repeat count has to be from 1 to 255, so 0 and 256 test both ends.
TEST(Markup, WhatAContextCannotSayIsAnErrorAtItsColumn) {
  struct Case {
    std::string source;
    MarkupContext context;
    int column;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"price: 5€", MarkupContext::Text, 9, "not in code page 437"},
      {"bell\a", MarkupContext::Text, 5, "control character"},
      {"ab{b}", MarkupContext::Cells, 3, "no codes"},
      {"a\tb", MarkupContext::Cells, 2, "no tabs"},
      {"x{-*0}", MarkupContext::Text, 2, "1 to 255"},
      {"x{-*256}", MarkupContext::Cells, 2, "1 to 255"},
  };
  for (const Case& c : cases) {
    MarkedLine line;
    Diagnostics d;
    EXPECT_FALSE(ParseMarkup(U32(c.source), 7, 1, c.context, line, d)) << c.source;
    ASSERT_EQ(d.size(), 1u) << c.source;
    EXPECT_EQ(d[0].line, 7);
    EXPECT_EQ(d[0].column, c.column) << c.source;
    EXPECT_NE(d[0].message.find(c.says), std::string::npos) << d[0].message;
  }
}

TEST(Markup, ColourNamesInTextStayTextWithAWarning) {
  MarkedLine line;
  Diagnostics d;
  // The line still parses, since a colour in braces may be meant as plain text; the warning points
  // at the brace.
  EXPECT_TRUE(ParseMarkup(U32("a {red} rose"), 3, 1, MarkupContext::Text, line, d));
  EXPECT_EQ(Shown(line), "a {red} rose");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_TRUE(d[0].warning);
  EXPECT_EQ(d[0].column, 3);
}

// Compares byte values without their code marks, because RenderText is given plain bytes. No
// diagnostics are allowed either, so "{red}" has to be written in a way that does not bring the
// warning about colours.
TEST(Markup, RenderedTextParsesBackToTheSameBytes) {
  const std::vector<std::string> lines = {
      "",
      "plain",
      "\x06"
      "b\x05 \x10i\x11 \x03u\x04",
      "tab\there",
      "\x0c~",
      "{b}",
      "{{b}",
      "{",
      "}{",
      "{x*3}",
      "{~}{tab}",
      "\x82\xe1\xc4\xff",
      "{\x06}",
      "{red}",
  };
  for (const std::string& bytes : lines) {
    std::string source = RenderText(bytes);
    MarkedLine line;
    Diagnostics d;
    ASSERT_TRUE(ParseMarkup(U32(source), 1, 1, MarkupContext::Text, line, d)) << source;
    std::string back;
    for (const MarkedByte& b : line.bytes) back.push_back(static_cast<char>(b.byte));
    EXPECT_EQ(back, bytes) << source;
    EXPECT_TRUE(d.empty()) << source;
  }
}

TEST(Markup, RenderedCellsParseBackToTheSameCells) {
  std::vector<Cell> cells;
  for (int i = 0; i < 300; ++i) {
    // The division comes first, so the attribute changes every 40 cells: cell 85 gets 2 * 0x11 =
    // 0x22, the last ones 0x77. Every seventh cell is an opening brace, which must not be read
    // back as a tag.
    cells.push_back(
        {static_cast<uint8_t>(i / 40 * 0x11), static_cast<uint8_t>(i % 7 == 0 ? '{' : 32 + i % 3)});
  }
  // A run of equal cells at the end, where blanks could be lost if they were dropped as trailing.
  for (int i = 0; i < 12; ++i) cells.push_back({0x1E, ' '});
  for (bool attributes : {true, false}) {
    std::string source = RenderCells(cells, attributes);
    MarkedLine line;
    Diagnostics d;
    ASSERT_TRUE(ParseMarkup(U32(source), 1, 1, MarkupContext::Cells, line, d)) << source;
    EXPECT_TRUE(d.empty()) << source;
    ASSERT_EQ(line.bytes.size(), cells.size());
    EXPECT_EQ(line.attributes, attributes);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(line.bytes[i].byte, cells[i].ch) << i;
      // Without attributes the source names no colours, so there is nothing to compare them with.
      if (attributes) {
        EXPECT_EQ(line.bytes[i].attr, cells[i].attr) << i;
      }
    }
  }
}

// Goes through all 256 values, so no two attributes can share a name.
TEST(Markup, EveryAttributeHasANameThatReadsBack) {
  for (int a = 0; a < 256; ++a) {
    std::string name = ColourName(static_cast<uint8_t>(a));
    EXPECT_EQ(ParseColour(U32(name)), a) << name;
  }
  EXPECT_EQ(ParseColour(U32("white")), 0x0F);
  EXPECT_EQ(ParseColour(U32("light gray on dark gray")), 0x87);
  EXPECT_EQ(ParseColour(U32("#1e")), 0x1E);
  EXPECT_EQ(ParseColour(U32("purple")), std::nullopt);
  // A colour in hex needs both digits.
  EXPECT_EQ(ParseColour(U32("#1")), std::nullopt);
}

TEST(Utf8, MalformedInputIsFoundAtItsByte) {
  struct Case {
    std::string bytes;
    std::size_t badAt;
  };
  // The position is where the bad sequence starts, not where it breaks off: "a\xc3" gives 1, the
  // lead byte that nothing follows. The second row has an overlong form, a surrogate and a byte
  // that starts no sequence.
  const std::vector<Case> cases = {
      {"ok\x80", 2},   {"a\xc3", 1},        {"\xe2\x94", 0},
      {"\xc0\xaf", 0}, {"\xed\xa0\x80", 0}, {"ab\xf8", 2},
  };
  for (const Case& c : cases) {
    std::u32string out;
    // 99 is past the end of each input, so it cannot pass for a position that was really set.
    std::size_t bad = 99;
    EXPECT_FALSE(DecodeUtf8(c.bytes, out, bad));
    EXPECT_EQ(bad, c.badAt);
  }
  // One character for each UTF-8 length, from 1 to 4 bytes.
  std::u32string text = U"a é ─ 😀";
  EXPECT_EQ(U32(Utf8(text)), text);
}

}  // namespace
}  // namespace tome
