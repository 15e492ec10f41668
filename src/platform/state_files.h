// Small files the reader keeps between runs, in $XDG_STATE_HOME/tome
// (~/.local/state/tome by default). A file is read whole or not at all and
// replaced atomically; the folder must be the user's own and no link, and no
// file there is read or written through a link. Failing to keep a file never
// stops the reader: it just keeps nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tome {

// The most a state file holds; a larger one is no file of ours.
inline constexpr std::size_t MaxStateFileSize = 4096;

// The folder state files go in, from the environment; nothing when
// TOME_STATE=off or no folder can be named.
std::optional<std::string> StateFolder();
// The file's bytes; nothing when it is missing, not a regular file of at most
// MaxStateFileSize bytes, or the folder is not safe to read from.
std::optional<std::string> ReadStateFile(std::string_view name);
// Puts bytes in the file through a temporary file of mode 0600 beside it,
// renamed into place; makes the folder (0700) where it is missing.
bool WriteStateFile(std::string_view name, std::string_view bytes);

}  // namespace tome
