/*
 * Hashes a byte stream in 32-byte blocks over four separate lanes. Add keeps an incomplete block
 * in pending_ until later bytes fill it, and Finish folds lanes, length and leftover bytes into
 * one value without changing the state.
 */
#include "format/identity.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tome {

namespace {

constexpr uint64_t Prime1 = 0x9E3779B185EBCA87u;
constexpr uint64_t Prime2 = 0xC2B2AE3D27D4EB4Fu;

uint64_t Word(const uint8_t* p) {
  uint64_t v;
  // Copied, not cast, since p may have any alignment; the word takes the host's byte order.
  std::memcpy(&v, p, sizeof v);
  return v;
}

uint64_t Round(uint64_t lane, uint64_t word) {
  return std::rotl(lane + word * Prime2, 31) * Prime1;
}

uint64_t Avalanche(uint64_t h) {
  h ^= h >> 33;
  h *= Prime2;
  h ^= h >> 29;
  h *= Prime1;
  return h ^ (h >> 32);
}

}  // namespace

void IdentityHash::Mix(const uint8_t* block) {
  for (int i = 0; i < 4; ++i) lanes_[i] = Round(lanes_[i], Word(block + 8 * i));
}

void IdentityHash::Add(std::span<const uint8_t> bytes) {
  length_ += bytes.size();
  const uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  if (pendingSize_ > 0) {
    std::size_t take = std::min(n, sizeof pending_ - pendingSize_);
    std::memcpy(pending_ + pendingSize_, p, take);
    pendingSize_ += take;
    p += take;
    n -= take;
    // With 10 bytes held and 5 added, 15 stay pending; going on would set the count to 0 and lose
    // them.
    if (pendingSize_ < sizeof pending_) return;
    Mix(pending_);
    pendingSize_ = 0;
  }
  for (; n >= sizeof pending_; p += sizeof pending_, n -= sizeof pending_) Mix(p);
  std::memcpy(pending_, p, n);
  pendingSize_ = n;
}

uint64_t IdentityHash::Finish() const {
  uint64_t h = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) +
               std::rotl(lanes_[3], 18);
  h = (h ^ length_) * Prime1;
  for (std::size_t i = 0; i < pendingSize_; ++i) h = (h ^ pending_[i]) * Prime2;
  return Avalanche(h);
}

}  // namespace tome
