/*
 * Serves a zip held in memory to minizip through file callbacks that read from a string view, and
 * hands out entries by name. Opening walks the central directory once, refuses the container at
 * the first name that leaves it, and records each entry's directory position and a lower-case
 * alias. Reading looks the name up in those maps, jumps to the stored position and inflates in
 * chunks. The cursor, the minizip handle and the running total of expanded bytes are shared by all
 * reads, so a successful open must come first.
 */
#include "tomec/zip_archive.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tome {

// The container's bytes as minizip's file functions see them.
struct ZipArchive::Memory {
  std::string_view bytes;
  // Stays between 0 and bytes.size(), which keeps the subtraction in ReadMemory from wrapping.
  std::size_t at = 0;
};

namespace {

using Memory = ZipArchive::Memory;

// The opaque pointer doubles as the stream, so whatever minizip opens shares one cursor, rewound
// here.
voidpf OpenMemory(voidpf opaque, const void*, int) {
  static_cast<Memory*>(opaque)->at = 0;
  return opaque;
}

uLong ReadMemory(voidpf, voidpf stream, void* buf, uLong size) {
  auto& m = *static_cast<Memory*>(stream);
  // A read past the end is cut short: with 10 bytes left, a request for 64 copies 10 and returns
  // 10.
  std::size_t n = std::min<std::size_t>(size, m.bytes.size() - m.at);
  std::memcpy(buf, m.bytes.data() + m.at, n);
  m.at += n;
  return static_cast<uLong>(n);
}

uLong WriteMemory(voidpf, voidpf, const void*, uLong) {
  return 0;
}

ZPOS64_T TellMemory(voidpf, voidpf stream) {
  return static_cast<Memory*>(stream)->at;
}

long SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto& m = *static_cast<Memory*>(stream);
  ZPOS64_T base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                  : origin == ZLIB_FILEFUNC_SEEK_CUR ? m.at
                                                     : m.bytes.size();
  // Comparing with the room left avoids overflow in base + offset. With 100 bytes and the cursor
  // at 40, a relative seek of 60 lands on the end, and 61 is refused with the cursor unmoved.
  if (offset > m.bytes.size() - base) return -1;
  m.at = static_cast<std::size_t>(base + offset);
  return 0;
}

int CloseMemory(voidpf, voidpf) {
  return 0;
}

int ErrorMemory(voidpf, voidpf) {
  return 0;
}

// Whether a name stays inside the container: not absolute, no ".." part.
bool Contained(std::string_view name) {
  // The colon test catches drive prefixes such as "C:x", which have no leading slash.
  if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
    return false;
  std::size_t i = 0;
  // Both slashes separate parts, and only a whole part counts: "a/../b" is refused at its second
  // part, while "a..b" passes.
  while (i <= name.size()) {
    std::size_t end = std::min(name.find_first_of("/\\", i), name.size());
    if (name.substr(i, end - i) == "..") return false;
    i = end + 1;
  }
  return true;
}

// Folds ASCII letters only; the bytes of other characters stay as they are, so they must match
// exactly.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

// Rounds down: 1,572,864 bytes give "1 MiB", and one byte under a mebibyte gives "1023 KiB".
std::string Megabytes(std::size_t bytes) {
  return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MiB"
                             : std::to_string(bytes >> 10) + " KiB";
}

}  // namespace

ZipArchive::ZipArchive() : memory_(std::make_unique<Memory>()) {}

ZipArchive::~ZipArchive() {
  // Must run before memory_ is destroyed, since closing calls back with that pointer. It also
  // covers an Open that failed after the handle was made.
  if (zip_) unzClose(zip_);
}

bool ZipArchive::Open(std::string_view bytes, std::size_t expansionCap, std::string& error) {
  memory_->bytes = bytes;
  cap_ = expansionCap;
  zlib_filefunc64_def functions{OpenMemory, ReadMemory,  WriteMemory, TellMemory,
                                SeekMemory, CloseMemory, ErrorMemory, memory_.get()};
  zip_ = unzOpen2_64("", &functions);
  if (!zip_) {
    error = "it is no zip container";
    return false;
  }
  std::vector<char> name;
  for (int at = unzGoToFirstFile(zip_); at == UNZ_OK; at = unzGoToNextFile(zip_)) {
    if (entries_.size() == MaxEntries) {
      error = "it holds more than " + std::to_string(MaxEntries) + " entries";
      return false;
    }
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    name.assign(info.size_filename + 1, '\0');
    unzGetCurrentFileInfo64(zip_, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                            nullptr, 0);
    std::string entry(name.data(), info.size_filename);
    if (!Contained(entry)) {
      error = "it holds an entry named " + entry +
              ", which points outside the container; tomec refuses such names";
      return false;
    }
    unz64_file_pos pos;
    unzGetFilePos64(zip_, &pos);
    entries_[entry] = {pos.pos_in_zip_directory, pos.num_of_file, (info.flag & 1) != 0};
    auto [folded, added] = folded_.try_emplace(Lower(entry), entry);
    // An empty value marks an ambiguous alias; no real name is empty, as Contained refuses those.
    // With "A.txt" and "a.txt" present, each is found exactly, but "A.TXT" finds neither.
    if (!added) folded->second.clear();
  }
  if (entries_.empty()) {
    error = "it is no zip container, or an empty one";
    return false;
  }
  return true;
}

std::map<std::string, ZipArchive::Entry>::const_iterator ZipArchive::Find(
    const std::string& name) const {
  auto e = entries_.find(name);
  if (e != entries_.end()) return e;
  auto folded = folded_.find(Lower(name));
  return folded == folded_.end() || folded->second.empty() ? entries_.end()
                                                           : entries_.find(folded->second);
}

bool ZipArchive::Read(const std::string& name, std::string& out, std::string& error) {
  out.clear();
  auto e = Find(name);
  if (e == entries_.end()) {
    error = name + " is not in the container";
    return false;
  }
  if (e->second.encrypted) {
    error = name + " is encrypted";
    return false;
  }
  unz64_file_pos pos{e->second.position, e->second.number};
  if (unzGoToFilePos64(zip_, &pos) != UNZ_OK || unzOpenCurrentFile(zip_) != UNZ_OK) {
    error = name + " cannot be read: it is damaged or compressed in a way tomec does not know";
    return false;
  }
  char chunk[1 << 16];
  int n;
  while ((n = unzReadCurrentFile(zip_, chunk, sizeof chunk)) > 0) {
    // The total is never reset, so reading one entry twice counts twice. It is checked before the
    // append: with a cap of 100,000, a second full chunk makes 131,072 and fails, leaving the
    // first chunk in out.
    expanded_ += static_cast<std::size_t>(n);
    if (expanded_ > cap_) {
      unzCloseCurrentFile(zip_);
      error = "its entries expand to more than " + Megabytes(cap_) + ", passed in " + name;
      return false;
    }
    out.append(chunk, static_cast<std::size_t>(n));
  }
  // minizip reports a checksum mismatch only on closing an entry read to its end, so success
  // cannot be decided earlier.
  int closed = unzCloseCurrentFile(zip_);
  if (n < 0 || closed != UNZ_OK) {
    error = name + " is damaged" +
            (closed == UNZ_CRCERROR ? std::string(" (its checksum does not match)") : "");
    return false;
  }
  return true;
}

}  // namespace tome
