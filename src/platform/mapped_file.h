// A part of a file in memory without reading it: its pages come from the file
// as they are first touched, and what the process writes stays its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tome {

// `length` bytes of the open file `fd` from `offset`, writable; nullptr where
// the file cannot be mapped. The view outlives the descriptor, and the run.
uint8_t* MapFileCopy(int fd, uint64_t offset, std::size_t length);

}  // namespace tome
