/*
 * Reads the ELF header, then the program and section tables, and keeps the furthest file offset
 * any of them reaches as the program's end. The section pass also looks for a symbol table and for
 * the reader's mark. A table, segment or section that reaches outside the file ends the reading
 * early with elf still false.
 */
#include "format/executable.h"

#include <algorithm>
#include <cstring>

namespace tome {

namespace {

// Little-endian: starts at the highest byte and shifts it up. It checks no bounds, so the range
// must lie inside f.
uint64_t Read(std::span<const uint8_t> f, uint64_t at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | f[at + static_cast<uint64_t>(i)];
  return v;
}

// Compares by subtraction, because at + size could wrap around for large values from the file.
bool Inside(std::span<const uint8_t> f, uint64_t at, uint64_t size) {
  return at <= f.size() && size <= f.size() - at;
}

constexpr uint32_t SectionNoBits = 8;
constexpr uint32_t SectionSymbolTable = 2;

}  // namespace

ProgramFacts ReadProgramFacts(std::span<const uint8_t> f) {
  ProgramFacts facts;
  constexpr uint8_t Ident[] = {0x7F, 'E', 'L', 'F', 2, 1};  // 64-bit, little-endian
  if (f.size() < 64 || std::memcmp(f.data(), Ident, sizeof Ident) != 0) return facts;
  const uint64_t phoff = Read(f, 0x20, 8), shoff = Read(f, 0x28, 8);
  const uint64_t phentsize = Read(f, 0x36, 2), phnum = Read(f, 0x38, 2);
  const uint64_t shentsize = Read(f, 0x3A, 2), shnum = Read(f, 0x3C, 2);
  const uint64_t shstrndx = Read(f, 0x3E, 2);
  // Entries may be larger than the 56 and 64 bytes whose fields are read below, but not smaller.
  if ((phnum && phentsize < 56) || (shnum && shentsize < 64) ||
      !Inside(f, phoff, phnum * phentsize) || !Inside(f, shoff, shnum * shentsize) ||
      (shnum && shstrndx >= shnum)) {
    return facts;
  }
  uint64_t end = std::max<uint64_t>({64, phoff + phnum * phentsize, shoff + shnum * shentsize});
  for (uint64_t i = 0; i < phnum; ++i) {
    uint64_t at = phoff + i * phentsize;
    uint64_t offset = Read(f, at + 8, 8), size = Read(f, at + 32, 8);
    if (!Inside(f, offset, size)) return facts;
    end = std::max(end, offset + size);
  }
  auto section = [&](uint64_t i) { return shoff + i * shentsize; };
  const uint64_t names = Read(f, section(shstrndx) + 24, 8);
  const uint64_t namesSize = Read(f, section(shstrndx) + 32, 8);
  if (shnum && !Inside(f, names, namesSize)) return facts;
  for (uint64_t i = 0; i < shnum; ++i) {
    uint64_t at = section(i);
    uint64_t name = Read(f, at, 4), type = Read(f, at + 4, 4);
    uint64_t offset = Read(f, at + 24, 8), size = Read(f, at + 32, 8);
    // Such a section takes no bytes in the file, so its offset and size say nothing about the
    // program's end.
    if (type == SectionNoBits) continue;
    if (!Inside(f, offset, size)) return facts;
    end = std::max(end, offset + size);
    if (type == SectionSymbolTable) facts.symbols = true;
    if (name < namesSize) {
      const char* n = reinterpret_cast<const char*>(f.data() + names + name);
      std::size_t room = namesSize - name;
      // The name is searched for its zero byte only up to the end of the name table.
      std::string_view sectionName(n, strnlen(n, room));
      std::string_view contents(reinterpret_cast<const char*>(f.data() + offset), size);
      if (sectionName == ReaderMarkSection && contents.substr(0, ReaderMark.size()) == ReaderMark) {
        facts.readerMark = true;
      }
    }
  }
  // Set only after all checks have passed. An early return may already carry symbols or
  // readerMark, so elf has to be tested first.
  facts.elf = true;
  facts.programEnd = end;
  return facts;
}

}  // namespace tome
