// The smallest program tomec takes for a tome reader: an ELF file with the
// reader's mark, and with a symbol table unless it is to look stripped.
#pragma once

#include <cstdint>
#include <string>

#include "format/executable.h"

namespace tome {

// Builds the file front to back, noting the offset of each part as it is appended, and fills in
// the ELF header last, when the place of the section table is known.
inline std::string FakeReader(bool marked = true, bool symbols = true) {
  // Writes the low byte first, as the header's little-endian mark promises; the bytes must already
  // exist in s.
  auto put = [](std::string& s, std::size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
  };
  // The length is given because the text holds zero bytes. Names begin at 1, 11 and 24, the
  // offsets used in the section list.
  const std::string names("\0.shstrtab\0.tome_reader\0.symtab\0", 32);
  const std::string mark = marked ? std::string(ReaderMark) : std::string("some other program");
  std::string file(64, '\0');
  const std::size_t namesAt = file.size();
  file += names;
  const std::size_t markAt = file.size();
  file += mark;
  const std::size_t symbolsAt = file.size();
  file += std::string(24, '\0');
  // Rounds up to a multiple of 8: with the 18-character unmarked text, 138 becomes 144.
  file.resize((file.size() + 7) / 8 * 8, '\0');
  const std::size_t tableAt = file.size();
  struct Section {
    uint32_t name, type;
    std::size_t at, size;
  };
  const Section sections[] = {{0, 0, 0, 0},
                              {1, 3, namesAt, names.size()},
                              {11, 1, markAt, mark.size()},
                              {24, symbols ? 2u : 1u, symbolsAt, 24}};
  for (const Section& s : sections) {
    std::string header(64, '\0');
    put(header, 0, s.name, 4);
    put(header, 4, s.type, 4);
    put(header, 24, s.at, 8);
    put(header, 32, s.size, 8);
    file += header;
  }
  file.replace(0, 6,
               "\x7f"
               "ELF\x02\x01",
               6);
  // Offset of the section table, size of an entry, number of entries, and the index of the section
  // holding the names.
  put(file, 0x28, tableAt, 8);
  put(file, 0x3A, 64, 2);
  put(file, 0x3C, 4, 2);
  put(file, 0x3E, 1, 2);
  return file;
}

}  // namespace tome
