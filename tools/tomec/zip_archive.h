// A zip container read from memory by minizip, within bounds: every entry's
// name stays inside the container, and what its entries expand to, all reads
// together, is capped, so that a small file cannot make tomec inflate without end.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tome {

class ZipArchive {
 public:
  ZipArchive();
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // false, with what is wrong, when bytes are no zip container or one of its
  // names is absolute or climbs out with "..". bytes must outlive the archive.
  bool Open(std::string_view bytes, std::size_t expansionCap, std::string& error);
  // Names are matched exactly, else without regard to case, as EPUBs made on
  // systems that ignore case need.
  bool Has(const std::string& name) const { return Find(name) != entries_.end(); }
  // An entry's bytes; false, with what is wrong, when it is missing, damaged,
  // encrypted, of a compression minizip lacks, or past the cap.
  bool Read(const std::string& name, std::string& out, std::string& error);

  static constexpr std::size_t MaxEntries = 100'000;

  struct Memory;

 private:
  struct Entry {
    unsigned long long position = 0, number = 0;
    bool encrypted = false;
  };
  std::map<std::string, Entry>::const_iterator Find(const std::string& name) const;

  std::unique_ptr<Memory> memory_;
  void* zip_ = nullptr;
  std::map<std::string, Entry> entries_;
  std::map<std::string, std::string> folded_;  // lower case: the name, when one has it
  std::size_t cap_ = 0, expanded_ = 0;
};

}  // namespace tome
