// Length-prefixed strings of fixed capacity, as the run-time library has them:
// text that would pass the capacity is cut, never grown.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tome {

// Keeps the bytes inside the object, with their count in length_ and no closing NUL, so Data()
// must be used together with Length(). Each method that changes the text keeps length_ within
// Capacity and drops the excess without a sign. Views point into the object and must not outlive
// it.
template <std::size_t Capacity>
class ShortString {
  static_assert(Capacity <= 255);

 public:
  constexpr ShortString() = default;
  constexpr ShortString(std::string_view s) { Append(s); }

  std::size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  static constexpr std::size_t MaxLength() { return Capacity; }
  const char* Data() const { return data_; }
  std::string_view View() const { return {data_, length_}; }
  operator std::string_view() const { return View(); }

  // 1-based, as the texts that describe these strings count.
  uint8_t At(std::size_t i) const { return static_cast<uint8_t>(data_[i - 1]); }
  // Counts from 0, unlike At: for "abc", At(1) and [0] both give 'a'. Neither checks its index.
  uint8_t operator[](std::size_t i) const { return static_cast<uint8_t>(data_[i]); }

  void Clear() { length_ = 0; }
  bool Full() const { return length_ == Capacity; }
  void Push(uint8_t c) {
    if (length_ < Capacity) data_[length_++] = static_cast<char>(c);
  }
  void Append(std::string_view s) {
    // A String80 that holds 78 bytes takes only the first 2 of 5.
    std::size_t n = std::min(s.size(), Capacity - length_);
    std::memcpy(data_ + length_, s.data(), n);
    length_ += n;
  }
  void Append(uint8_t c, std::size_t count) {
    std::size_t n = std::min(count, Capacity - length_);
    std::memset(data_ + length_, c, n);
    length_ += n;
  }
  // Shortens only; a larger n changes nothing.
  void Truncate(std::size_t n) { length_ = std::min(length_, n); }

  friend bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }

 private:
  std::size_t length_ = 0;
  char data_[Capacity]{};
};

using String255 = ShortString<255>;
using String80 = ShortString<80>;

}  // namespace tome
