// Writing a reader that carries a book: the reader's program, the image, the trailer.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tome {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
// The reader's program without any book it already carries.
std::vector<uint8_t> StripBoundBook(const std::vector<uint8_t>& reader);
// The image a reader carries, if it carries one.
std::optional<std::vector<uint8_t>> CarriedImage(const std::vector<uint8_t>& reader);
// Writes path atomically (a temporary file renamed into place) with the given
// permissions; on failure nothing is left behind. A device or pipe is written
// into, and a symbolic link keeps pointing at the file it names.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode,
                         std::string& error);
// Writes outPath atomically (a temporary file renamed into place), executable;
// on failure nothing is left behind.
bool BindReader(const std::string& readerPath, const std::vector<uint8_t>& image,
                const std::string& outPath, std::string& error);

}  // namespace tome
