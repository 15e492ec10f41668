#include "search/search_case.h"

#include <array>

namespace tome {

namespace {

struct CasePair {
  uint8_t lower;
  uint8_t upper;
};

// The code page's small letters that have their capital in it too.
constexpr CasePair AccentedPairs[] = {
    {0x87, 0x80},  // ç Ç
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x84, 0x8E},  // ä Ä
    {0x86, 0x8F},  // å Å
    {0x91, 0x92},  // æ Æ
    {0x94, 0x99},  // ö Ö
    {0xA4, 0xA5},  // ñ Ñ
};

constexpr std::array<uint8_t, 256> UpperTable = [] {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  for (CasePair p : AccentedPairs) table[p.lower] = p.upper;
  return table;
}();

}  // namespace

uint8_t SearchUpper(uint8_t c) {
  return UpperTable[c];
}

String255 SearchUpperStr(std::string_view s) {
  String255 out;
  for (char c : s) out.Push(SearchUpper(static_cast<uint8_t>(c)));
  return out;
}

}  // namespace tome
