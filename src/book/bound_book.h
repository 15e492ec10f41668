// Loading the book bound to the reader's own executable.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tome {

// The help text the reader carries: the author's, bound with the book, else
// the reader's own; none when it has neither. The help screen falls back to
// it. Set by LoadBoundBook.
inline std::optional<std::string> CarriedHelp;

// The reader's own help text, the guide's HELP.DOC: only the reader's program
// links it in (the build makes it from books/guide/HELP.DOC), so that tests,
// fuzzers and benchmarks that link the reader's code carry none.
extern const char BuiltInHelpText[] __attribute__((weak));
extern const std::size_t BuiltInHelpSize __attribute__((weak));

enum class BoundBook {
  Loaded,
  NoBook,
  Stripped,  // no book, and the program has lost its symbols too
  Damaged,
  DamagedTables,  // a large image whose tables point outside it
  Newer,          // a format this reader does not know
  Unreadable,
};

// Reads the image bound to the executable at path into the book's blocks, and
// sets CarriedHelp.
BoundBook LoadBoundBook(const std::string& path);
// The message a reader gives for a book it could not load.
std::string_view BoundBookProblem(BoundBook result);

}  // namespace tome
