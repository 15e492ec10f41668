// DOS file services for a text file written through a buffer: create, write,
// close, delete, and the existence test by opening for reading. Each operation
// leaves its result pending until IOResult takes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tome {

// The result of the last file operation that failed (an errno), 0 when none.
inline int InOutRes = 0;
// Takes the pending result and clears it.
int IOResult();

inline constexpr std::size_t TextBufferSize = 1024;

struct TextFile {
  int fd = -1;
  std::string name;
  std::array<char, TextBufferSize> buffer{};
  std::size_t used = 0;
};

// The name opens for reading as a file (a folder does not).
bool OpensForReading(const std::string& name);
// Creates the file, or truncates an existing one.
void Rewrite(TextFile& f, const std::string& name);
void FlushBuffer(TextFile& f);
// Writes what is left in the buffer and closes.
void Close(TextFile& f);
// Removes a file that Rewrite made; a device is never removed.
void Erase(const TextFile& f);

// Into the buffer; the buffer goes to the file when it is full.
inline void WriteByte(TextFile& f, uint8_t c) {
  f.buffer[f.used++] = static_cast<char>(c);
  if (f.used == TextBufferSize) FlushBuffer(f);
}

}  // namespace tome
