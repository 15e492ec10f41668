// The dictionary of a packed book: up to 128 pieces of text of 1 to 6
// characters, each of which one byte (127 + its number) stands for.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "format/layout.h"

namespace tome {

inline constexpr std::size_t MaxEntryLength = DictionaryEntryCapacity;

// The reader copies an entry's characters as they are, so entries hold only
// characters that mean nothing else in a line: no codes, tabs, form feeds or "~".
inline bool IsEntryByte(uint8_t b) {
  return b >= 32 && b != 126;
}
// In a packed line the bytes 127..254 are codes; as characters they can only
// come from an entry.
inline bool IsCodeByte(uint8_t b) {
  return b >= 127 && b <= 254;
}

// The entries that shrink these texts most. Texts are the parts of lines that
// may be packed; a text whose characters 127..254 the entries do not all cover
// stays plain.
std::vector<std::string> ChooseDictionary(const std::vector<std::string_view>& texts);

class DictionaryIndex {
 public:
  explicit DictionaryIndex(const std::vector<std::string>& entries);
  // The fewest bytes that stand for text, its first keep bytes left as they
  // are; nothing when some character 127..254 is left that no entry covers.
  std::optional<std::string> Pack(std::string_view text, std::size_t keep) const;

 private:
  // The code of each entry by its key, in an open table that no key of 0 (no
  // piece has length 0) ever fills: packing looks up every place of a text.
  static constexpr std::size_t Slots = 512;
  std::size_t Slot(uint64_t key) const { return (key * 0x9E3779B97F4A7C15u) >> 55; }
  uint8_t Find(uint64_t key) const;
  std::array<uint64_t, Slots> keys_{};
  std::array<uint8_t, Slots> codes_{};
  // Which lengths of entry start with a byte (bit length - 1), and which
  // pairs of bytes start an entry: most places in a text start none.
  std::array<uint8_t, 256> lengthsByFirst_{};
  std::bitset<65536> firstPairs_;
};

}  // namespace tome
