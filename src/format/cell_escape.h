// The escape 0, 0, digit by which a cell line holds the bytes a line cannot
// (9, 10, 13, 26, 27); 0, 0 and any other byte stands for 0.
#pragma once

#include <cstdint>

namespace tome {

constexpr uint8_t EscapedByte(uint8_t digit) {
  switch (digit) {
    case '1':
      return 9;
    case '2':
      return 10;
    case '3':
      return 13;
    case '4':
      return 26;
    case '5':
      return 27;
    default:
      return 0;
  }
}

// The digit that stands for b; '0' for 0 and for any byte needing no escape.
constexpr char EscapeDigit(uint8_t b) {
  for (uint8_t d = '1'; d <= '5'; ++d) {
    if (EscapedByte(d) == b) return static_cast<char>(d);
  }
  return '0';
}

constexpr bool NeedsEscape(uint8_t b) {
  return b == 0 || EscapeDigit(b) != '0';
}

}  // namespace tome
