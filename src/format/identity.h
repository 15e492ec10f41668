// A book image's identity: a 64-bit hash of its bytes, the same wherever the
// image lies, so that a book copied or renamed is the same book and a new
// edition is another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tome {

// Hashes bytes given in any number of pieces as if they were one run; four
// lanes of multiply and rotate, so that a classic image takes some
// microseconds.
class IdentityHash {
 public:
  void Add(std::span<const uint8_t> bytes);
  uint64_t Finish() const;

 private:
  void Mix(const uint8_t* block);
  uint64_t lanes_[4] = {0x9E3779B185EBCA87u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u,
                        0x85EBCA77C2B2AE63u};
  uint8_t pending_[32] = {};
  std::size_t pendingSize_ = 0;
  uint64_t length_ = 0;
};

}  // namespace tome
