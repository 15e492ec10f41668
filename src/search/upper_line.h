// The text a search compares: a book line's plain text upper-cased, decoded
// and upper-cased in one pass, straight from the image. The result is the
// same as SearchUpperStr of GetLineText without colour codes; the scan tests
// every line of the book this way, so it must not cost more than it has to.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tome {

// Room for 255 characters and what one step of decoding may write past them.
struct UpperLineBuffer {
  char text[255 + 8];
};

// Which characters s holds, a bit for each value of c & 63. A text whose
// mask lacks one of the bits of a needle's mask cannot hold the needle.
uint64_t CharacterMask(std::string_view s);

// What a line's CharacterMask must hold to be worth a close look: every bit
// of `all`, and some bit of each of any[0..anyCount) (the characters one
// class of a pattern matches).
struct LineNeeds {
  static constexpr int MaxAny = 4;
  uint64_t all = 0;
  uint64_t any[MaxAny] = {};
  int anyCount = 0;
  // A closer look at the stored bytes of a line the masks let through (to
  // its line end, left out): false passes over it. None when null.
  bool (*check)(std::span<const uint8_t> stored, const void* context) = nullptr;
  const void* context = nullptr;

  bool None() const { return all == 0 && anyCount == 0 && check == nullptr; }
  bool MetBy(uint64_t mask) const {
    bool met = (mask & all) == all;
    for (int i = 0; i < anyCount; ++i) met = met && (mask & any[i]) != 0;
    return met;
  }
};

// Takes in the dictionary of the book now loaded; before a scan.
void PrepareUpperLines();
// The first line from `from` to `to` that may hold a text of needleMask
// (a cell line always may), or to + 1 when none can. Lines are not written
// out for this, only looked through.
int FirstCandidateLine(int from, int to, uint64_t needleMask);
// The same for a line that meets needs.
int FirstCandidateLine(int from, int to, const LineNeeds& needs);
// Line's text upper-cased, in buffer; empty for a line outside the book.
std::string_view UpperLineText(unsigned line, UpperLineBuffer& buffer);

}  // namespace tome
