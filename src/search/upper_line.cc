#include "search/upper_line.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "book/book_image.h"
#include "book/line_access.h"
#include "search/search_case.h"

namespace tome {

namespace {

constexpr std::size_t MaxText = 255;

// What one byte of a text line gives in the decoded text, upper-cased: a
// character, nothing (colour codes), eight blanks (tab) or a dictionary
// entry. Every byte is copied the same way, a whole slot at once, so that
// decoding does not branch on the kind of byte.
struct Expansion {
  char text[8];
  uint64_t mask;  // CharacterMask of text
  uint8_t length;
};
using ExpansionTable = std::array<Expansion, 256>;

// For lines stored plain, and for packed lines, where 127..254 are entries.
ExpansionTable plainBytes{};
ExpansionTable packedBytes{};

void SetBytes(Expansion& e, std::string_view text) {
  std::memset(e.text, 0, sizeof e.text);
  std::memcpy(e.text, text.data(), text.size());
  e.mask = CharacterMask(text);
  e.length = static_cast<uint8_t>(text.size());
}

bool IsCellMarker(uint8_t b) {
  return b == 0 || b == 27;
}

// A text line's bytes: from its first character to the end of its store (a
// line that runs to the store's end ends there, as StoreByte reads it), and
// the table that reads them.
struct TextBytes {
  const uint8_t* at;
  const uint8_t* end;
  const ExpansionTable* table;
};

// Line is in the book; false for a cell line.
bool FindTextBytes(unsigned line, TextBytes& bytes) {
  unsigned pos = std::min(LineStart(line), CurrentStoreSize);
  const uint8_t* store = CurrentStore;
  bytes.end = store + CurrentStoreSize;
  uint8_t first = StoreByte(pos);
  if (IsCellMarker(first)) return false;
  bool packed = PackedText();
  if (packed && first == 1) {
    packed = false;
    ++pos;
  }
  bytes.at = store + pos;
  bytes.table = packed ? &packedBytes : &plainBytes;
  return true;
}

// Cell lines are rare in the scan and read through the general decoder.
std::string_view CellLineText(unsigned line, UpperLineBuffer& buffer) {
  String255 s;
  GetLineText(line, s, false);
  String255 upper = SearchUpperStr(s);
  std::memcpy(buffer.text, upper.Data(), upper.Length());
  return {buffer.text, upper.Length()};
}

}  // namespace

uint64_t CharacterMask(std::string_view s) {
  uint64_t mask = 0;
  for (char c : s) mask |= uint64_t{1} << (static_cast<uint8_t>(c) & 63);
  return mask;
}

void PrepareUpperLines() {
  for (int c = 0; c < 256; ++c) {
    char upper = static_cast<char>(SearchUpper(static_cast<uint8_t>(c)));
    SetBytes(plainBytes[c],
             IsColourCode(static_cast<uint8_t>(c)) ? "" : std::string_view(&upper, 1));
  }
  SetBytes(plainBytes[9], "        ");
  packedBytes = plainBytes;
  for (int k = 0; k < DictionaryEntries; ++k) {
    SetBytes(packedBytes[127 + k], SearchUpperStr(DictionaryEntry(k)));
  }
}

int FirstCandidateLine(int from, int to, uint64_t needleMask) {
  int last = std::min(to, LineCount);
  for (int line = std::max(from, 1); line <= last; ++line) {
    TextBytes bytes;
    if (!FindTextBytes(static_cast<unsigned>(line), bytes)) return line;
    uint64_t mask = 0;
    for (const uint8_t* at = bytes.at; at < bytes.end && *at != LineEnd; ++at) {
      mask |= (*bytes.table)[*at].mask;
    }
    if ((mask & needleMask) == needleMask) return line;
  }
  return to + 1;
}

std::string_view UpperLineText(unsigned line, UpperLineBuffer& buffer) {
  if (line == 0 || line > static_cast<unsigned>(LineCount)) return {};
  TextBytes bytes;
  if (!FindTextBytes(line, bytes)) return CellLineText(line, buffer);
  char* out = buffer.text;
  char* const full = buffer.text + MaxText;
  for (const uint8_t* at = bytes.at; out < full && at < bytes.end && *at != LineEnd; ++at) {
    const Expansion& e = (*bytes.table)[*at];
    std::memcpy(out, e.text, sizeof e.text);
    out += e.length;
  }
  return {buffer.text, std::min(static_cast<std::size_t>(out - buffer.text), MaxText)};
}

}  // namespace tome
