/*
 * Parses a signed 16-bit number: leading spaces, an optional sign, an optional $ for hexadecimal,
 * then digits up to the end of the text. Other input or a value out of range gives no result.
 */
#include "platform/whole_number.h"

namespace tome {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<int16_t> ReadWholeNumber(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  bool hex = i < t.size() && t[i] == '$';
  if (hex) ++i;
  if (i == t.size()) return std::nullopt;
  long value = 0;
  for (; i < t.size(); ++i) {
    int d = hex ? HexDigit(t[i]) : (t[i] >= '0' && t[i] <= '9' ? t[i] - '0' : -1);
    if (d < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + d;
    // Checked at each digit, so long input cannot overflow. 32768 passes here because -32768 needs
    // it; without the minus, the last range test refuses it.
    if (value > (hex ? 0xFFFF : 32768)) return std::nullopt;
  }
  // Hexadecimal is read as a bit pattern: $FFFF becomes -1, and -$FFFF becomes 1.
  if (hex) value = static_cast<int16_t>(static_cast<uint16_t>(value));
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return std::nullopt;
  return static_cast<int16_t>(value);
}

}  // namespace tome
