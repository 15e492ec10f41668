// A compiled terminfo entry, found and read as curses finds and reads it, but
// for the few capabilities the backend asks for: one open and one read, and
// no tables built for the hundreds it never uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tome {

// Curses reads no larger entry.
inline constexpr std::size_t MostTerminfoEntry = 32768;

class TerminfoEntry {
 public:
  // The entry in a file's bytes, in either of tic's formats (16- and 32-bit
  // numbers) with its extended capabilities; nullopt when the bytes are no
  // whole entry.
  static std::optional<TerminfoEntry> Read(std::string bytes);

  // The terminal's names, as in the entry's first line: "xterm|xterm terminal emulator".
  std::string_view Names() const;
  // A capability by its terminfo name, standard or extended (Ss, Hls): false,
  // -1 and null where the entry lacks it or cancels it.
  bool Flag(std::string_view name) const;
  int Number(std::string_view name) const;
  const char* String(std::string_view name) const;

 private:
  // A run of values in the file: where it starts and how many it holds.
  struct Section {
    std::size_t at = 0;
    std::size_t count = 0;
  };
  // The capabilities of one kind, and where their names are for the extended ones.
  struct Capabilities {
    Section flags, numbers, strings;
    Section table;            // the strings' bytes
    Section names;            // extended only: the offsets of the names, flags first
    std::size_t namesAt = 0;  // in the table, where the names begin
  };

  explicit TerminfoEntry(std::string bytes) : bytes_(std::move(bytes)) {}
  bool ReadSections();
  // The extended capability of that name as its index among those of its kind.
  std::optional<std::size_t> Extended(std::string_view name, const Section& kind,
                                      std::size_t before) const;
  int16_t Short(std::size_t at) const;
  int NumberAt(const Section& numbers, std::size_t index) const;
  const char* StringAt(const Capabilities& c, std::size_t index) const;

  std::string bytes_;
  std::size_t numberSize_ = 2;
  std::size_t namesSize_ = 0;
  Capabilities standard_;
  Capabilities extended_;
};

// The entry of `term` from the first folder that has it, in curses' order:
// $TERMINFO, ~/.terminfo, each of $TERMINFO_DIRS (an empty one stands for
// /etc/terminfo, as in terminfo(5)), then /etc/terminfo, /lib/terminfo and
// /usr/share/terminfo; in each, under the name's first letter or its code in
// hex. A name that could lead elsewhere (a /, a leading dot) has none.
std::optional<TerminfoEntry> FindTerminfoEntry(const char* term);

}  // namespace tome
