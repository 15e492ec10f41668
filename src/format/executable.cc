#include "format/executable.h"

#include <algorithm>
#include <cstring>

namespace tome {

namespace {

// Reads the file's fields; a field that lies past the file's end marks the
// whole reading as failed, so a damaged header can never send a read outside it.
class Fields {
 public:
  explicit Fields(std::span<const uint8_t> f) : f_(f) {}
  uint64_t Read(uint64_t at, int bytes) {
    if (!Inside(at, static_cast<uint64_t>(bytes))) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | f_[at + static_cast<uint64_t>(i)];
    return v;
  }
  bool Inside(uint64_t at, uint64_t size) const {
    return at <= f_.size() && size <= f_.size() - at;
  }
  bool ok() const { return ok_; }

 private:
  std::span<const uint8_t> f_;
  bool ok_ = true;
};

constexpr uint32_t SectionNoBits = 8;
constexpr uint32_t SectionSymbolTable = 2;

}  // namespace

ProgramFacts ReadProgramFacts(std::span<const uint8_t> f) {
  ProgramFacts facts;
  constexpr uint8_t Ident[] = {0x7F, 'E', 'L', 'F', 2, 1};  // 64-bit, little-endian
  if (f.size() < 64 || std::memcmp(f.data(), Ident, sizeof Ident) != 0) return facts;
  Fields in(f);
  // Until the tables are found inside the file.
  facts.damaged = true;
  const uint64_t phoff = in.Read(0x20, 8), shoff = in.Read(0x28, 8);
  const uint64_t phentsize = in.Read(0x36, 2), phnum = in.Read(0x38, 2);
  const uint64_t shentsize = in.Read(0x3A, 2), shnum = in.Read(0x3C, 2);
  const uint64_t shstrndx = in.Read(0x3E, 2);
  // A section count of 0 with a table present means more sections than the
  // header can count; no reader has that many.
  if ((phnum && phentsize < 56) || (shnum && shentsize < 64) || (!shnum && shoff) ||
      !in.Inside(phoff, phnum * phentsize) || !in.Inside(shoff, shnum * shentsize) ||
      (shnum && shstrndx >= shnum)) {
    return facts;
  }
  uint64_t end = std::max<uint64_t>({64, phoff + phnum * phentsize, shoff + shnum * shentsize});
  for (uint64_t i = 0; i < phnum; ++i) {
    uint64_t at = phoff + i * phentsize;
    uint64_t offset = in.Read(at + 8, 8), size = in.Read(at + 32, 8);
    if (!in.Inside(offset, size)) return facts;
    end = std::max(end, offset + size);
  }
  auto section = [&](uint64_t i) { return shoff + i * shentsize; };
  uint64_t names = 0, namesSize = 0;
  if (shnum) {
    names = in.Read(section(shstrndx) + 24, 8);
    namesSize = in.Read(section(shstrndx) + 32, 8);
    if (!in.Inside(names, namesSize)) return facts;
  }
  for (uint64_t i = 0; i < shnum; ++i) {
    uint64_t at = section(i);
    uint64_t name = in.Read(at, 4), type = in.Read(at + 4, 4);
    uint64_t offset = in.Read(at + 24, 8), size = in.Read(at + 32, 8);
    if (type == SectionNoBits) continue;
    if (!in.Inside(offset, size)) return facts;
    end = std::max(end, offset + size);
    if (type == SectionSymbolTable) facts.symbols = true;
    if (name < namesSize) {
      const char* n = reinterpret_cast<const char*>(f.data() + names + name);
      std::size_t room = namesSize - name;
      std::string_view sectionName(n, strnlen(n, room));
      std::string_view contents(reinterpret_cast<const char*>(f.data() + offset), size);
      if (sectionName == ReaderMarkSection && contents.substr(0, ReaderMark.size()) == ReaderMark) {
        facts.readerMark = true;
      }
    }
  }
  if (!in.ok()) return facts;
  facts.damaged = false;
  facts.elf = true;
  facts.programEnd = end;
  return facts;
}

}  // namespace tome
