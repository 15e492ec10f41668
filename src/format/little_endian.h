// The byte order of every number in the book's blocks and trailers.
#pragma once

#include <cstdint>
#include <string>

namespace tome {

inline uint32_t ReadLe32(const uint8_t* b) {
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}
inline uint64_t ReadLe64(const uint8_t* b) {
  return ReadLe32(b) | static_cast<uint64_t>(ReadLe32(b + 4)) << 32;
}
inline void AppendLe32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace tome
