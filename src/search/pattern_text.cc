#include "search/pattern_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "book/book_image.h"
#include "book/line_access.h"
#include "format/cp437.h"
#include "platform/short_string.h"

namespace tome {

namespace {

constexpr int MaxCharacters = 255;

// What one byte of a text line gives, as whole slots copied alike (see
// upper_line.cc): its bytes of UTF-8 and the characters they are.
struct Piece {
  char text[24];
  uint8_t length;
  uint8_t characters;
};
static_assert(DictionaryEntryCapacity * 3 <= sizeof Piece::text);
using PieceTable = std::array<Piece, 256>;

PieceTable plainPieces{};
PieceTable packedPieces{};

std::size_t GlyphUtf8(uint8_t c, char* out) {
  if (c < 0x80 && c != '\n') {
    *out = static_cast<char>(c);
    return 1;
  }
  return EncodeUtf8(Cp437ToUnicode(c), out);
}

void SetPiece(Piece& p, std::string_view cp437) {
  std::memset(p.text, 0, sizeof p.text);
  std::size_t n = 0;
  for (char c : cp437) n += GlyphUtf8(static_cast<uint8_t>(c), p.text + n);
  p.length = static_cast<uint8_t>(n);
  p.characters = static_cast<uint8_t>(cp437.size());
}

// Cuts the text from `start` on to MaxCharacters characters.
std::size_t CutToCharacters(const char* text, std::size_t start, std::size_t end, int characters) {
  for (; characters > MaxCharacters; --characters) {
    while (end > start && (static_cast<uint8_t>(text[end - 1]) & 0xC0) == 0x80) --end;
    --end;
  }
  return end;
}

ClassRun::Step StepOf(std::string_view cp437, const ClassRun& run) {
  ClassRun::Step s;
  std::size_t n = cp437.size(), lead = 0, tail = 0, row = 0, best = 0;
  while (lead < n && run.member[static_cast<uint8_t>(cp437[lead])]) ++lead;
  while (tail < n && run.member[static_cast<uint8_t>(cp437[n - 1 - tail])]) ++tail;
  for (char c : cp437) {
    row = run.member[static_cast<uint8_t>(c)] ? row + 1 : 0;
    best = std::max(best, row);
  }
  s.lead = static_cast<uint8_t>(lead);
  s.tail = static_cast<uint8_t>(tail);
  s.best = static_cast<uint8_t>(best);
  s.whole = lead == n;
  return s;
}

}  // namespace

void PrepareClassRun(ClassRun& run) {
  if (run.length == 0) return;
  for (int c = 0; c < 256; ++c) {
    char byte = static_cast<char>(c);
    run.plain[c] = StepOf(IsColourCode(static_cast<uint8_t>(c)) ? std::string_view()
                          : c == 9                               ? std::string_view("        ")
                                                                 : std::string_view(&byte, 1),
                          run);
  }
  run.packed = run.plain;
  for (int k = 0; k < DictionaryEntries; ++k) run.packed[127 + k] = StepOf(DictionaryEntry(k), run);
}

bool MayHoldRun(unsigned line, const ClassRun& run) {
  if (line == 0 || line > static_cast<unsigned>(LineCount)) return false;
  std::span<const uint8_t> bytes = StoreBytesFrom(LineStart(line));
  uint8_t first = bytes.empty() ? LineEnd : bytes[0];
  if (first == 0 || first == 27) return true;
  const std::array<ClassRun::Step, 256>* steps = &run.plain;
  if (PackedText()) {
    if (first == 1) {
      bytes = bytes.subspan(1);
    } else {
      steps = &run.packed;
    }
  }
  // A row of the class grows over whole bytes, and starts again from the tail of any other.
  int row = 0;
  for (uint8_t b : bytes) {
    if (b == LineEnd) break;
    ClassRun::Step s = (*steps)[b];
    if (s.whole) {
      row += s.lead;
      continue;
    }
    if (row + s.lead >= run.length || s.best >= run.length) return true;
    row = s.tail;
  }
  return row >= run.length;
}

void PreparePatternText() {
  for (int c = 0; c < 256; ++c) {
    char byte = static_cast<char>(c);
    SetPiece(plainPieces[c], IsColourCode(static_cast<uint8_t>(c)) ? std::string_view()
                                                                   : std::string_view(&byte, 1));
  }
  SetPiece(plainPieces[9], "        ");
  packedPieces = plainPieces;
  for (int k = 0; k < DictionaryEntries; ++k) {
    SetPiece(packedPieces[127 + k], DictionaryEntry(k));
  }
}

void AppendPatternText(unsigned line, PatternText& out) {
  if (line == 0 || line > static_cast<unsigned>(LineCount)) return;
  std::span<const uint8_t> bytes = StoreBytesFrom(LineStart(line));
  uint8_t first = bytes.empty() ? LineEnd : bytes[0];
  if (first == 0 || first == 27) {
    String255 s;
    GetLineText(line, s, false);
    std::string text = PatternTextOf(s.View());
    std::memcpy(out.bytes.get() + out.size, text.data(), text.size());
    out.size += text.size();
    return;
  }
  const PieceTable* table = &plainPieces;
  if (PackedText()) {
    if (first == 1) {
      bytes = bytes.subspan(1);
    } else {
      table = &packedPieces;
    }
  }
  char* const start = out.bytes.get() + out.size;
  char* at = start;
  int characters = 0;
  for (auto b = bytes.begin(); characters < MaxCharacters && b != bytes.end() && *b != LineEnd;
       ++b) {
    const Piece& p = (*table)[*b];
    std::memcpy(at, p.text, sizeof p.text);
    at += p.length;
    characters += p.characters;
  }
  out.size += CutToCharacters(start, 0, static_cast<std::size_t>(at - start), characters);
}

std::string PatternTextOf(std::string_view cp437) {
  std::string out;
  char glyph[4];
  for (char c : cp437) out.append(glyph, GlyphUtf8(static_cast<uint8_t>(c), glyph));
  return out;
}

int CharactersBefore(std::string_view text, std::size_t at) {
  int n = 0;
  for (std::size_t i = 0; i < at && i < text.size(); ++i) {
    n += (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80;
  }
  return n;
}

}  // namespace tome
