// The text a search compares: a book line's plain text upper-cased, decoded
// and upper-cased in one pass, straight from the image. The result is the
// same as SearchUpperStr of GetLineText without colour codes; the scan tests
// every line of the book this way, so it must not cost more than it has to.
#pragma once

#include <cstdint>
#include <string_view>

namespace tome {

// Room for 255 characters and what one step of decoding may write past them.
struct UpperLineBuffer {
  char text[255 + 8];
};

// Which characters s holds, a bit for each value of c & 63. A text whose
// mask lacks one of the bits of a needle's mask cannot hold the needle.
uint64_t CharacterMask(std::string_view s);

// Takes in the dictionary of the book now loaded; before a scan.
void PrepareUpperLines();
// The first line from `from` to `to` that may hold a text of needleMask
// (a cell line always may), or to + 1 when none can. Lines are not written
// out for this, only looked through.
int FirstCandidateLine(int from, int to, uint64_t needleMask);
// Line's text upper-cased, in buffer; empty for a line outside the book.
std::string_view UpperLineText(unsigned line, UpperLineBuffer& buffer);

}  // namespace tome
