#include "search/upper_line.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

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

// What each byte adds to a line's CharacterMask, for the sifting: a byte that
// may start a cell line or a line stored plain (0, 27, 1) adds every bit, so
// that such a line is always looked at closely.
using MaskTable = std::array<uint64_t, 256>;
MaskTable plainMasks{};
MaskTable packedMasks{};

void FillMasks(MaskTable& masks, const ExpansionTable& bytes) {
  for (int c = 0; c < 256; ++c) masks[c] = bytes[c].mask;
  for (uint8_t c : {0, 1, 27}) masks[c] = ~uint64_t{0};
  masks[LineEnd] = 0;
}

// Lines sifted in one pass over their store.
constexpr int RunLines = 1024;

// The bytes that may give a line one character class of the text sought,
// the class fewest bytes give: a line with none of them cannot hold the text,
// so the sifting passes over sixteen bytes at a time while none is there.
using Bytes16 = uint8_t __attribute__((vector_size(16)));

struct Probe {
  static constexpr int MaxBytes = 12;
  Bytes16 bytes[MaxBytes];  // each byte sixteen times over
  int count = 0;            // 0: too many bytes give every class; no probe
};

// The probe of the last text sifted for, and what it was made for.
struct ProbeCache {
  uint64_t need = 0;
  const MaskTable* masks = nullptr;
  Probe probe;
} probeCache;

// The probe for need, chosen on a sample of the text it will sift: each byte
// that may give its class costs a compare per sixteen bytes, each line that
// holds one a pass over that line byte by byte.
const Probe& ProbeFor(uint64_t need, const MaskTable& masks, std::span<const uint8_t> text) {
  if (probeCache.need == need && probeCache.masks == &masks) return probeCache.probe;
  probeCache = {need, &masks, {}};
  // Sixteen pieces of 256 bytes, spread over the text to its store's end.
  constexpr std::size_t Pieces = 16, PieceBytes = 256;
  std::vector<uint8_t> sample;
  for (std::size_t i = 0; i < Pieces; ++i) {
    std::span<const uint8_t> piece = text.subspan(text.size() / Pieces * i);
    piece = piece.first(std::min(piece.size(), PieceBytes));
    sample.insert(sample.end(), piece.begin(), piece.end());
  }
  double cheapest = 0;
  for (int bit = 0; bit < 64; ++bit) {
    if (!(need >> bit & 1)) continue;
    Probe p;
    for (int c = 0; c < 256 && p.count <= Probe::MaxBytes; ++c) {
      if (!(masks[c] >> bit & 1)) continue;
      if (p.count < Probe::MaxBytes) p.bytes[p.count] = Bytes16{} + static_cast<uint8_t>(c);
      ++p.count;
    }
    if (p.count > Probe::MaxBytes) continue;
    std::size_t hits = 0;
    for (uint8_t b : sample) hits += masks[b] >> bit & 1;
    // Per byte: a line pass of about 64 bytes for each hit, a compare per sixteen bytes.
    double cost =
        64.0 * static_cast<double>(hits) / static_cast<double>(sample.size() + 1) + p.count / 16.0;
    if (probeCache.probe.count == 0 || cost < cheapest) {
      cheapest = cost;
      probeCache.probe = p;
    }
  }
  return probeCache.probe;
}

// Sixteen bytes as two words, each byte 1 where the byte of v is c, else 0.
void BytesEqual(Bytes16 v, uint8_t c, uint64_t (&out)[2]) {
  Bytes16 ones = (v == c) & 1;
  std::memcpy(out, &ones, sizeof out);
}

bool HasProbeByte(Bytes16 v, Bytes16 w, const Probe& probe) {
  Bytes16 any = (v == probe.bytes[0]) | (w == probe.bytes[0]);
  for (int i = 1; i < probe.count; ++i) any |= (v == probe.bytes[i]) | (w == probe.bytes[i]);
  uint64_t words[2];
  std::memcpy(words, &any, sizeof words);
  return (words[0] | words[1]) != 0;
}

// Where the last line end of a block stands, from its line-end bytes; 0 when it has none.
int LastLineEnd(const uint64_t (&ends)[2]) {
  return ends[1] ? 15 - __builtin_clzll(ends[1]) / 8 : 7 - __builtin_clzll(ends[0] | 1) / 8;
}

// Where the j-th line end of a block stands (j from 1), from the block's
// line-end bytes (each 0 or 1) as two words.
int NthLineEnd(const uint64_t (&ends)[2], int j) {
  constexpr uint64_t Ones = 0x0101010101010101;
  for (int half = 0; half < 2; ++half) {
    uint64_t w = ends[half];
    int k = static_cast<int>((w * Ones) >> 56);
    if (j > k) {
      j -= k;
      continue;
    }
    while (--j > 0) w &= w - 1;
    return half * 8 + __builtin_ctzll(w) / 8;
  }
  return 15;
}

// Lines that hold no probe byte passed over from p, sixteen bytes at a time,
// up to the line `last` or the last sixteen bytes of the store; n and lineAt
// follow the line ends passed. Returns where it stopped; ended when it passed
// the end of line `last`, n and lineAt then being that line's.
const uint8_t* SkipWithoutProbe(const uint8_t* p, const uint8_t* end, const Probe& probe, int last,
                                int& n, const uint8_t*& lineAt, bool& ended) {
  // The sum of the bytes of a word, each small, gathers in its top byte.
  constexpr uint64_t Ones = 0x0101010101010101;
  // Thirty-two bytes at a time while they pass no line `last`; then sixteen.
  for (; end - p >= 32; p += 32) {
    Bytes16 v, w;
    std::memcpy(&v, p, sizeof v);
    std::memcpy(&w, p + 16, sizeof w);
    if (HasProbeByte(v, w, probe)) break;
    uint64_t first[2], second[2];
    BytesEqual(v, LineEnd, first);
    BytesEqual(w, LineEnd, second);
    int k = static_cast<int>(((first[0] + first[1] + second[0] + second[1]) * Ones) >> 56);
    if (n + k > last) break;
    int lastEnd = second[0] | second[1] ? 16 + LastLineEnd(second) : LastLineEnd(first);
    // No branch on whether the bytes held a line end.
    lineAt = k ? p + lastEnd + 1 : lineAt;
    n += k;
  }
  for (; end - p >= 16; p += 16) {
    Bytes16 v;
    std::memcpy(&v, p, sizeof v);
    if (HasProbeByte(v, v, probe)) break;
    uint64_t ends[2];
    BytesEqual(v, LineEnd, ends);
    int k = static_cast<int>(((ends[0] + ends[1]) * Ones) >> 56);
    if (n + k > last) {
      if (last > n) lineAt = p + NthLineEnd(ends, last - n) + 1;
      n = last;
      ended = true;
      return p;
    }
    lineAt = k ? p + LastLineEnd(ends) + 1 : lineAt;
    n += k;
  }
  return p;
}

// The line starts at `at` in store `store`, as the index says.
bool StartsAt(int line, const uint8_t* store, const uint8_t* at) {
  unsigned pos = LineStart(static_cast<unsigned>(line));
  return CurrentStore == store && pos < CurrentStoreSize && CurrentStore + pos == at;
}

// Sifts lines first..last as one stream of bytes from where `first` begins,
// taking each line end for the start of the next line: what tomec writes,
// and what is checked at the line found and at `last`. An index that passes
// both checks but not line by line could make a search miss, never read
// outside the store. False when the check fails; else found is the first
// candidate, or last + 1.
bool SiftRun(int first, int last, const LineNeeds& needs, const MaskTable& masks, int& found) {
  std::span<const uint8_t> bytes = StoreBytesFrom(LineStart(static_cast<unsigned>(first)));
  if (bytes.empty()) return false;
  const uint8_t* const store = CurrentStore;
  const uint8_t* p = bytes.data();
  const uint8_t* const end = p + bytes.size();
  const uint8_t* lineAt = p;
  int n = first;
  uint64_t acc = 0;
  const Probe& probe = ProbeFor(needs.all, masks, bytes);
  // Byte by byte from here to a line end at or past readUntil; then on by probe.
  const uint8_t* readUntil = probe.count ? p : end;
  for (; p < end; ++p) {
    if (p == lineAt && p >= readUntil) {
      bool ended = false;
      const uint8_t* stop = SkipWithoutProbe(p, end, probe, last, n, lineAt, ended);
      if (ended) {
        found = last + 1;
        return StartsAt(last, store, lineAt);
      }
      // What stopped it is read from the start of its line.
      readUntil = stop + 16;
      p = lineAt;
      if (p >= end) break;
    }
    uint8_t b = *p;
    acc |= masks[b];
    if (b != LineEnd) continue;
    if (needs.MetBy(acc) && (!needs.check || needs.check({lineAt, p}, needs.context))) {
      found = n;
      return StartsAt(n, store, lineAt);
    }
    if (n == last) {
      found = last + 1;
      return StartsAt(n, store, lineAt);
    }
    ++n;
    acc = 0;
    lineAt = p + 1;
  }
  // The store ends inside line n, which ends there; lines past it are elsewhere.
  found = needs.MetBy(acc) && (!needs.check || needs.check({lineAt, p}, needs.context))
              ? n
              : last + 1;
  return n == last && StartsAt(n, store, lineAt);
}

int SiftLineByLine(int first, int last, const LineNeeds& needs, const MaskTable& masks) {
  for (int line = first; line <= last; ++line) {
    uint64_t acc = 0;
    std::span<const uint8_t> bytes = StoreBytesFrom(LineStart(static_cast<unsigned>(line)));
    std::size_t length = 0;
    for (; length < bytes.size() && bytes[length] != LineEnd; ++length) acc |= masks[bytes[length]];
    if (needs.MetBy(acc) && (!needs.check || needs.check(bytes.first(length), needs.context))) {
      return line;
    }
  }
  return last + 1;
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
  FillMasks(plainMasks, plainBytes);
  FillMasks(packedMasks, packedBytes);
  probeCache = {};
}

int FirstCandidateLine(int from, int to, uint64_t needleMask) {
  return FirstCandidateLine(from, to, LineNeeds{.all = needleMask});
}

int FirstCandidateLine(int from, int to, const LineNeeds& needs) {
  const MaskTable& masks = PackedText() ? packedMasks : plainMasks;
  int last = std::min(to, LineCount);
  for (int line = std::max(from, 1); line <= last; line += RunLines) {
    int runLast = std::min(last, line + RunLines - 1);
    int found;
    if (!SiftRun(line, runLast, needs, masks, found)) {
      found = SiftLineByLine(line, runLast, needs, masks);
    }
    if (found <= runLast) return found;
  }
  return to + 1;
}

std::string_view UpperLineText(unsigned line, UpperLineBuffer& buffer) {
  if (line == 0 || line > static_cast<unsigned>(LineCount)) return {};
  std::span<const uint8_t> bytes = StoreBytesFrom(LineStart(line));
  uint8_t first = bytes.empty() ? LineEnd : bytes[0];
  if (IsCellMarker(first)) return CellLineText(line, buffer);
  const ExpansionTable* table = &plainBytes;
  if (PackedText()) {
    if (first == 1) {
      bytes = bytes.subspan(1);
    } else {
      table = &packedBytes;
    }
  }
  char* out = buffer.text;
  char* const full = buffer.text + MaxText;
  for (auto at = bytes.begin(); out < full && at != bytes.end() && *at != LineEnd; ++at) {
    const Expansion& e = (*table)[*at];
    std::memcpy(out, e.text, sizeof e.text);
    out += e.length;
  }
  return {buffer.text, std::min(static_cast<std::size_t>(out - buffer.text), MaxText)};
}

}  // namespace tome
