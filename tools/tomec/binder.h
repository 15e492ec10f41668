// Reading tomec's inputs and writing its outputs safely, and writing a reader
// that carries a book: the reader's program, the image, the trailer.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/trailer.h"

namespace tome {

// The most tomec reads of a file it is given, and what it says of a larger one.
struct ReadLimit {
  std::size_t bytes;
  const char* beyond;  // completes "PATH is ...", as in "larger than any reader"
};
// A reader's program is some megabytes; the book it carries may have 4 GiB.
inline constexpr ReadLimit AnyReader{(4ull << 30) + (64u << 20),
                                     "larger than any tome reader (4 GiB and 64 MiB)"};

// Reads a file, a pipe or a device, at most limit.bytes of it; a folder, an
// unreadable file or one larger than the limit is refused with a one-line error.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                   ReadLimit limit = AnyReader);

// The reader's program without any book it carries, whole or damaged; nothing
// when the file is not a tome reader, with error saying why.
std::optional<std::vector<uint8_t>> ReaderProgram(const std::vector<uint8_t>& reader,
                                                  const std::string& path, std::string& error);
// The image a reader carries, if it carries one.
std::optional<std::vector<uint8_t>> CarriedImage(const std::vector<uint8_t>& reader);
// The author's help text a reader carries beside its book: Valid with the
// text, Absent, or Damaged (a help trailer that does not fit the file).
struct CarriedText {
  TrailerKind kind = TrailerKind::Absent;
  std::string text;
};
CarriedText CarriedHelpText(const std::vector<uint8_t>& reader);
// Whether a reader carries a sound link block beside its book.
bool CarriesLinks(const std::vector<uint8_t>& reader);

enum class OutputKind { Program, Data };

// Refuses (with error) an output that is the same file as one of the inputs,
// however it is spelt, or a symbolic link (but /dev/stdout and its kin).
bool CheckOutput(const std::string& out, const std::vector<std::string>& inputs,
                 std::string& error);

// Writes path atomically: a temporary file beside it, renamed into place, so
// that on failure or a terminating signal nothing is left behind. A new file
// gets 0777 (a program) or 0666 less the umask, a replaced one keeps its
// permission bits without setuid, setgid and sticky; another user's file is
// refused. A device, a pipe that something reads, and /dev/stdout and its kin
// are written into; a link is never followed; "-" is standard output.
bool WriteOutput(const std::string& path, std::string_view bytes, OutputKind kind, std::FILE* out,
                 std::string& error);
// The same for bytes given in pieces, written one after the other.
bool WriteOutput(const std::string& path, std::span<const std::string_view> bytes, OutputKind kind,
                 std::FILE* out, std::string& error);

// Writes all of bytes to fd, as far as the system lets it.
bool WriteAll(int fd, std::string_view bytes);
bool WriteAll(int fd, std::span<const std::string_view> pieces);

// A reader that carries a book, in the three pieces it is written in: its
// program (with any link block and help text), the image, which stays where it is, however
// large, and the trailer.
struct BoundReader {
  std::string program;
  std::string_view image;
  std::string trailer;
  std::array<std::string_view, 3> Pieces() const { return {program, image, trailer}; }
};

// The reader at readerPath with the image (classic or large) as its book in
// place of any it carried, and with help, when given, as its help text in
// place of its own; links, a link block with its trailer, go before the help text.
bool MakeBoundReader(const std::string& readerPath, const std::vector<uint8_t>& image,
                     BoundReader& bound, std::string& error,
                     const std::optional<std::string>& help = std::nullopt,
                     std::string_view links = {});
// The same in one string, for a book small enough to copy.
bool MakeBoundReader(const std::string& readerPath, const std::vector<uint8_t>& image,
                     std::string& bound, std::string& error,
                     const std::optional<std::string>& help = std::nullopt,
                     std::string_view links = {});
// Writes that reader to outPath.
bool BindReader(const std::string& readerPath, const std::vector<uint8_t>& image,
                const std::string& outPath, std::string& error,
                const std::optional<std::string>& help = std::nullopt, std::string_view links = {});

}  // namespace tome
