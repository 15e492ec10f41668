// Loading the book bound to the reader's own executable.
#pragma once

#include <string>
#include <string_view>

namespace tome {

enum class BoundBook {
  Loaded,
  NoBook,
  Stripped,  // no book, and the program has lost its symbols too
  Damaged,
  Unreadable,
};

// Reads the image bound to the executable at path into the book's blocks.
BoundBook LoadBoundBook(const std::string& path);
// The message a reader gives for a book it could not load.
std::string_view BoundBookProblem(BoundBook result);

}  // namespace tome
