// Starting a reader on a book at once, for an author's edit-and-look loop.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tome {

// Binds the image to the reader at readerPath in memory (or, where programs
// may not run from memory, in a temporary file removed as soon as the reader
// has started) and runs it on this terminal. The reader's exit code (128 +
// the signal when one ended it), or 1 with a message on err when it could not
// start. With help, the reader carries it as its help text. The reader has no
// file of its own while it runs, so the folder it looks in first for a book's
// programs is programFolder, the one the book source lies in. A scheme is
// the reader's one parameter, the colour scheme it starts in.
int RunReaderOn(const std::string& readerPath, const std::vector<uint8_t>& image, std::FILE* err,
                const std::string& programFolder,
                const std::optional<std::string>& help = std::nullopt, std::string_view links = {},
                const std::string& scheme = "");

}  // namespace tome
