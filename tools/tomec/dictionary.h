// The dictionary of a packed book: up to 128 pieces of text of 1 to 6
// characters, each of which one byte (127 + its number) stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tome {

inline constexpr std::size_t MaxEntryLength = 6;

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
  std::unordered_map<uint64_t, uint8_t> codes_;
};

}  // namespace tome
