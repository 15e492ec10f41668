// DOS file services for a text file written through a buffer: create, write,
// close, delete, and the existence test by opening for reading. Each operation
// leaves its result pending until IOResult takes it. The caller writes code
// page 437 with CR LF line ends; the file gets UTF-8 with LF, or, when
// TOME_TEXT is "dos", the bytes as they come.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tome {

// The result of the last file operation that failed (an errno), 0 when none.
inline int InOutRes = 0;
void TextFileInit();
// Takes the pending result and clears it.
int IOResult();

inline constexpr std::size_t TextBufferSize = 1024;

struct TextFile {
  int fd = -1;
  std::string name;
  std::array<char, TextBufferSize> buffer{};
  std::size_t used = 0;
  // The bytes go to the file as they come, not as UTF-8 (TOME_TEXT=dos).
  bool dosText = false;
  // A CR has come and waits to learn whether an LF follows it.
  bool crPending = false;
  // Rewrite made the file: nothing of its name was there before.
  bool created = false;
  // Rewrite cut an existing file to nothing.
  bool truncated = false;
  // Asked when keys arrive while a write waits for a pipe or device that is
  // slow to take it: true gives the file up. Unset, a write waits as long as
  // it takes; a break always ends the wait, and the reader with it.
  bool (*giveUp)() = nullptr;
  // Given up: a write takes what goes at once and fails (ECANCELED) rather than wait.
  bool givenUp = false;
  // What Rewrite made, so that Erase removes nothing else put in its place.
  dev_t device = 0;
  ino_t inode = 0;
};

// The name opens for reading as a file (a folder does not), through no link
// that may not be followed.
bool OpensForReading(const std::string& name);
// Creates the file, or truncates an existing one. A pipe or device is opened
// without waiting for a reader (a FIFO nobody reads cannot be created), and
// no link planted in a shared folder is followed (shared_folders.h).
void Rewrite(TextFile& f, const std::string& name);
void FlushBuffer(TextFile& f);
// Writes what is left in the buffer and closes.
void Close(TextFile& f);
// Removes the file if Rewrite created it; what was there before (a file, a
// device, what a link names) stays.
void Erase(const TextFile& f);

// The byte as UTF-8 into the buffer: CR LF as LF, every other byte as the
// glyph the screen shows for it.
void WriteGlyph(TextFile& f, uint8_t c);

// Into the buffer; the buffer goes to the file when it is full.
inline void WriteByte(TextFile& f, uint8_t c) {
  if (!f.dosText) return WriteGlyph(f, c);
  f.buffer[f.used++] = static_cast<char>(c);
  if (f.used == TextBufferSize) FlushBuffer(f);
}
// Byte by byte until a write fails; whether every byte went. The failure stays
// pending for IOResult, and one pending before counts as this call's.
bool WriteBytes(TextFile& f, std::string_view bytes);

}  // namespace tome
