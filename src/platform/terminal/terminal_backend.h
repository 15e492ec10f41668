// The real backend: the reader on a terminal, described by terminfo. Constructing it
// leaves the terminal alone; the full-screen session starts at the first present.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/backend.h"

namespace tome {

// The terminal on standard input and output; when standard input is not a
// terminal (text is piped in), the keys come from /dev/tty.
std::unique_ptr<Backend> MakeTerminalBackend();
// The same on another terminal, such as a pseudo-terminal in tests.
std::unique_ptr<Backend> MakeTerminalBackend(std::FILE* input, std::FILE* output);

}  // namespace tome
