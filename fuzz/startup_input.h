// The start-up fuzzer's input, shared by the target and the seed generator:
//
//   tail  cut  program...
//
// The reader's file is the program, then what `tail` names (nothing, or a book
// image, classic or large, and a trailer, sound or not), with `cut` bytes
// taken off its end. An author's help text lies between the program and the
// book, and a link block before that, so the program's bytes end with them
// when they end with their trailers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tome {

// The last three are a large image: sound, with a table outside it, and of a
// newer version.
enum class StartupTail : uint8_t {
  None,
  Book,
  BookOtherLength,
  BookOtherFormat,
  LargeBook,
  LargeBookDamaged,
  LargeBookNewer,
};
inline constexpr int StartupTailCount = 7;
inline constexpr std::size_t StartupControlBytes = 2;

}  // namespace tome
