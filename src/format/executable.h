// What the image format needs to know of the program a book is bound to: where
// the program itself ends (a book and its trailer follow it), whether it is a
// tome reader, and whether it still has its symbols.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tome {

// The reader's build puts this text in a section of its own; tomec binds books
// only to programs that carry it.
inline constexpr std::string_view ReaderMarkSection = ".tome_reader";
inline constexpr std::string_view ReaderMark = "tome reader: carries one book";

struct ProgramFacts {
  bool elf = false;  // a 64-bit little-endian ELF file whose tables lie inside it
  // An ELF file by its first bytes whose headers point outside it.
  bool damaged = false;
  bool readerMark = false;
  bool symbols = false;  // still has a symbol table; strip removes it, and the book
  // The end of the last byte any header, section or segment takes; what
  // follows is not part of the program.
  uint64_t programEnd = 0;
};

ProgramFacts ReadProgramFacts(std::span<const uint8_t> file);

}  // namespace tome
