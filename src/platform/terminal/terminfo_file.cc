/*
 * Finds the compiled terminfo entry for a terminal name and answers lookups of flags, numbers and
 * strings by capability name. The search goes folder by folder; each candidate file is read whole
 * and becomes an entry only if its sections can be laid out inside its bytes. Lookups decode from
 * those bytes on demand, relying on that layout having been checked once. A name is tried against
 * the fixed standard tables first, and only one missing there is sought among the extended names
 * that the file carries itself.
 */
#include "platform/terminal/terminfo_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace tome {

namespace {

// tic's magic numbers: the entry with 16-bit numbers, and with 32-bit ones.
constexpr int LegacyMagic = 0432;
constexpr int WideMagic = 01036;
// Absent and cancelled numbers and string offsets; a cancelled flag is 0376.
constexpr int Absent = -1;

// Terminal names are short; a longer TERM is no name.
constexpr std::size_t LongestName = 128;

struct Standard {
  std::string_view name;
  std::size_t index;  // in terminfo's fixed order of its kind (term.h)
};

// The standard capabilities the backend asks for, by kind.
constexpr Standard StandardFlags[] = {{"am", 1}, {"xenl", 4}, {"gn", 6}, {"hc", 7}, {"bce", 28}};
constexpr Standard StandardNumbers[] = {{"cols", 0}, {"lines", 2}, {"colors", 13}, {"pairs", 14}};
// Each index selects a 16-bit offset in the file's strings section, so a wrong one would quietly
// give another capability's string.
constexpr Standard StandardStrings[] = {
    {"bel", 1},    {"cr", 2},    {"csr", 3},   {"clear", 5},   {"el", 6},      {"hpa", 8},
    {"cup", 10},   {"cud1", 11}, {"home", 12}, {"civis", 13},  {"cub1", 14},   {"cnorm", 16},
    {"cuf1", 17},  {"cuu1", 19}, {"dl1", 22},  {"blink", 26},  {"bold", 27},   {"smcup", 28},
    {"rev", 34},   {"smso", 35}, {"smul", 36}, {"sgr0", 39},   {"rmcup", 40},  {"rmso", 43},
    {"rmul", 44},  {"il1", 53},  {"rmkx", 88}, {"smkx", 89},   {"dl", 106},    {"cud", 107},
    {"indn", 109}, {"il", 110},  {"cub", 111}, {"cuf", 112},   {"rin", 113},   {"cuu", 114},
    {"vpa", 127},  {"ind", 129}, {"ri", 130},  {"setaf", 359}, {"setab", 360},
};

template <std::size_t N>
std::optional<std::size_t> StandardIndex(const Standard (&table)[N], std::string_view name) {
  for (const Standard& s : table) {
    // No name in the tables is empty, so the length test also keeps name[0] from being read when
    // an empty name is asked for.
    if (s.name.size() == name.size() && s.name[0] == name[0] && s.name == name) return s.index;
  }
  return std::nullopt;
}

// The file's bytes, up to the largest entry curses reads; nothing if it is
// larger, or no file. A FIFO in its place gives nothing rather than a wait.
std::optional<std::string> ReadEntryFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  // Not cleared first: 32 KiB of zeros would cost more than the reading.
  std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(MostTerminfoEntry + 1);
  ssize_t n;
  do {
    // One byte more than the limit is asked for, so that a file too large shows as a count above
    // it.
    n = read(fd, buffer.get(), MostTerminfoEntry + 1);
  } while (n < 0 && errno == EINTR);
  close(fd);
  if (n <= 0 || static_cast<std::size_t>(n) > MostTerminfoEntry) return std::nullopt;
  return std::string(buffer.get(), static_cast<std::size_t>(n));
}

// The entry in one folder, under the name's first letter, then under its hex code.
std::optional<TerminfoEntry> EntryIn(std::string_view folder, const char* term) {
  if (folder.empty()) return std::nullopt;
  static constexpr char Hex[] = "0123456789abcdef";
  const unsigned char first = static_cast<unsigned char>(term[0]);
  const char letter[] = {static_cast<char>(first), '\0'};
  // For "xterm" the first byte is 0x78, so the second path tried ends in /78/xterm. The unsigned
  // byte keeps both indexes within 0 to 15.
  const char code[] = {Hex[first >> 4], Hex[first & 15], '\0'};
  for (const char* leaf : {letter, code}) {
    std::string path(folder);
    path += '/';
    path += leaf;
    path += '/';
    path += term;
    if (std::optional<std::string> bytes = ReadEntryFile(path)) {
      // A file that does not parse does not end the search: the other leaf, and then the caller's
      // next folder, still get their turn.
      if (std::optional<TerminfoEntry> entry = TerminfoEntry::Read(std::move(*bytes))) {
        return entry;
      }
    }
  }
  return std::nullopt;
}

constexpr std::string_view SystemFolders[] = {"/etc/terminfo", "/lib/terminfo",
                                              "/usr/share/terminfo"};

std::optional<TerminfoEntry> EntryInSystemFolders(const char* term) {
  for (std::string_view folder : SystemFolders) {
    if (std::optional<TerminfoEntry> entry = EntryIn(folder, term)) return entry;
  }
  return std::nullopt;
}

}  // namespace

std::optional<TerminfoEntry> TerminfoEntry::Read(std::string bytes) {
  TerminfoEntry entry(std::move(bytes));
  if (!entry.ReadSections()) return std::nullopt;
  return entry;
}

// A signed little-endian 16-bit value: bytes FF FF give -1, FE FF give -2. The caller makes sure
// that both bytes lie inside the file.
int16_t TerminfoEntry::Short(std::size_t at) const {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes_[i]); };
  return static_cast<int16_t>(byte(at) | byte(at + 1) << 8);
}

// Lays the sections out from the header, each inside the file, or fails.
bool TerminfoEntry::ReadSections() {
  const std::size_t size = bytes_.size();
  if (size < 12) return false;
  const int magic = Short(0);
  if (magic != LegacyMagic && magic != WideMagic) return false;
  numberSize_ = magic == WideMagic ? 4 : 2;
  int counts[5];
  for (int i = 0; i < 5; ++i) {
    counts[i] = Short(2 + 2 * static_cast<std::size_t>(i));
    // A negative count would turn into a huge size when cast below.
    if (counts[i] < 0) return false;
  }
  std::size_t at = 12;
  // Each section in turn, where it fits; false once one does not.
  auto take = [&](Section& section, std::size_t count, std::size_t width) {
    section = {at, count};
    // Needs at <= size, or the subtraction would wrap. With size 100 and at 90, six offsets of 2
    // bytes need 12 where 10 are left, and the entry fails.
    if (count * width > size - at) return false;
    at += count * width;
    return true;
  };
  // Numbers start at an even position. The step can land one past the end, which is why at is
  // compared with size again before the next take.
  auto even = [&] { at += at & 1; };
  Section names;
  if (!take(names, static_cast<std::size_t>(counts[0]), 1)) return false;
  namesSize_ = names.count;
  Capabilities& s = standard_;
  if (!take(s.flags, static_cast<std::size_t>(counts[1]), 1)) return false;
  even();
  if (at > size || !take(s.numbers, static_cast<std::size_t>(counts[2]), numberSize_) ||
      !take(s.strings, static_cast<std::size_t>(counts[3]), 2) ||
      !take(s.table, static_cast<std::size_t>(counts[4]), 1)) {
    return false;
  }
  // curses goes on past the standard entry only where an extended header fits.
  even();
  if (at > size || size - at < 10) return true;
  int extendedCounts[5];
  for (int i = 0; i < 5; ++i) {
    extendedCounts[i] = Short(at + 2 * static_cast<std::size_t>(i));
    if (extendedCounts[i] < 0) return false;
  }
  at += 10;
  Capabilities& e = extended_;
  const auto flags = static_cast<std::size_t>(extendedCounts[0]);
  const auto numbers = static_cast<std::size_t>(extendedCounts[1]);
  const auto strings = static_cast<std::size_t>(extendedCounts[2]);
  if (!take(e.flags, flags, 1)) return false;
  even();
  // One run of name offsets serves all three kinds, in the order flags, numbers, strings; Extended
  // depends on that order.
  if (at > size || !take(e.numbers, numbers, numberSize_) || !take(e.strings, strings, 2) ||
      !take(e.names, flags + numbers + strings, 2) ||
      !take(e.table, static_cast<std::size_t>(extendedCounts[4]), 1)) {
    return false;
  }
  // The names follow the strings' values, each value as long as it reads.
  for (std::size_t i = 0; i < strings; ++i) {
    // Values "ab" and "c" add 3 and 2 bytes, their ending NULs included. A string that StringAt
    // rejects adds nothing.
    if (const char* value = StringAt(e, i)) e.namesAt += std::strlen(value) + 1;
  }
  return e.namesAt <= e.table.count;
}

std::string_view TerminfoEntry::Names() const {
  // The names section begins right after the 12-byte header. The view points into bytes_, so it
  // must not outlive the entry.
  std::string_view names(bytes_.data() + 12, namesSize_);
  return names.substr(0, names.find('\0'));
}

int TerminfoEntry::NumberAt(const Section& numbers, std::size_t index) const {
  // An entry may store fewer numbers than the standard order has; those beyond its count are
  // absent.
  if (index >= numbers.count) return Absent;
  std::size_t at = numbers.at + index * numberSize_;
  int value = Short(at);
  if (numberSize_ == 4) {
    // The low half comes first. 100000 is stored as 0x86A0, then 0x0001; without the cast to 16
    // unsigned bits the negative low half would fill the upper bits with ones.
    value = static_cast<int>(static_cast<uint32_t>(static_cast<uint16_t>(value)) |
                             static_cast<uint32_t>(static_cast<uint16_t>(Short(at + 2))) << 16);
  }
  // Cancelled numbers are negative too, so callers see them as absent.
  return value < 0 ? Absent : value;
}

// The string at the offset, if it ends inside the table.
const char* TerminfoEntry::StringAt(const Capabilities& c, std::size_t index) const {
  if (index >= c.strings.count) return nullptr;
  int offset = Short(c.strings.at + 2 * index);
  // Absent and cancelled strings have negative offsets and give nullptr, as does an offset beyond
  // the table.
  if (offset < 0 || static_cast<std::size_t>(offset) >= c.table.count) return nullptr;
  const char* start = bytes_.data() + c.table.at + offset;
  const void* end = std::memchr(start, '\0', c.table.count - static_cast<std::size_t>(offset));
  return end == nullptr ? nullptr : start;
}

// Gives the position within its own kind of an extended capability. `before` counts the names of
// the kinds stored earlier: with 2 flags and 3 numbers, the first string's name is at offset entry
// 5. Name offsets count from namesAt, not from the start of the table.
std::optional<std::size_t> TerminfoEntry::Extended(std::string_view name, const Section& kind,
                                                   std::size_t before) const {
  if (name.empty()) return std::nullopt;
  const Capabilities& e = extended_;
  for (std::size_t i = 0; i < kind.count; ++i) {
    int offset = Short(e.names.at + 2 * (before + i));
    std::size_t at = e.namesAt + static_cast<std::size_t>(offset);
    if (offset < 0 || at >= e.table.count) continue;
    std::string_view rest(bytes_.data() + e.table.at + at, e.table.count - at);
    // Requiring one byte more than the name leaves room for the NUL, which keeps a longer name
    // that merely starts the same from matching.
    if (rest.size() > name.size() && rest[0] == name[0] && rest.starts_with(name) &&
        rest[name.size()] == '\0') {
      return i;
    }
  }
  return std::nullopt;
}

bool TerminfoEntry::Flag(std::string_view name) const {
  std::optional<std::size_t> index = StandardIndex(StandardFlags, name);
  const Capabilities* c = &standard_;
  if (!index) {
    index = Extended(name, extended_.flags, 0);
    c = &extended_;
  }
  // Only the byte 1 means set; a cancelled flag's 0376 counts as not set, like 0.
  return index && *index < c->flags.count && bytes_[c->flags.at + *index] == 1;
}

int TerminfoEntry::Number(std::string_view name) const {
  if (std::optional<std::size_t> index = StandardIndex(StandardNumbers, name)) {
    return NumberAt(standard_.numbers, *index);
  }
  std::optional<std::size_t> index = Extended(name, extended_.numbers, extended_.flags.count);
  return index ? NumberAt(extended_.numbers, *index) : Absent;
}

// The pointer leads into the entry's own bytes and is good only while they stay in place. A
// standard name that the file lacks gives nullptr without a look among the extended ones.
const char* TerminfoEntry::String(std::string_view name) const {
  if (std::optional<std::size_t> index = StandardIndex(StandardStrings, name)) {
    return StringAt(standard_, *index);
  }
  std::optional<std::size_t> index =
      Extended(name, extended_.strings, extended_.flags.count + extended_.numbers.count);
  return index ? StringAt(extended_, *index) : nullptr;
}

std::optional<TerminfoEntry> FindTerminfoEntry(const char* term) {
  // The name becomes the last part of a path, so a slash or a leading dot is refused: either could
  // lead out of the folder being searched.
  if (term == nullptr || *term == '\0' || *term == '.' || std::strchr(term, '/') != nullptr ||
      std::strlen(term) > LongestName) {
    return std::nullopt;
  }
  // The first readable entry wins, in the order $TERMINFO, ~/.terminfo, $TERMINFO_DIRS, system
  // folders. A folder without one only passes the search on.
  if (const char* own = std::getenv("TERMINFO")) {
    if (std::optional<TerminfoEntry> entry = EntryIn(own, term)) return entry;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    if (std::optional<TerminfoEntry> entry = EntryIn(std::string(home) + "/.terminfo", term)) {
      return entry;
    }
  }
  if (const char* folders = std::getenv("TERMINFO_DIRS")) {
    std::string_view rest(folders);
    while (true) {
      // "/a::/b" tries /a, /etc/terminfo and /b. Without a colon left, substr takes the whole
      // rest, and the loop ends after that last folder.
      std::size_t colon = rest.find(':');
      std::string_view folder = rest.substr(0, colon);
      // An empty one is the system's own folder, as curses has it.
      std::optional<TerminfoEntry> entry =
          EntryIn(folder.empty() ? SystemFolders[0] : folder, term);
      if (entry) return entry;
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return EntryInSystemFolders(term);
}

}  // namespace tome
