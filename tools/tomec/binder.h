// Writing a reader that carries a book: the reader's program, the image, the trailer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tome {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
// The reader's program without any book it already carries.
std::vector<uint8_t> StripBoundBook(const std::vector<uint8_t>& reader);
// Writes outPath atomically (a temporary file renamed into place), executable;
// on failure nothing is left behind.
bool BindReader(const std::string& readerPath, const std::vector<uint8_t>& image,
                const std::string& outPath, std::string& error);

}  // namespace tome
