// Keys from the terminal, read as bytes and turned into PC keys.
#pragma once

#include "platform/backend.h"

namespace tome {

// Reads keys from the terminal on fd, which the backend has put in raw mode.
void SetUpKeys(int fd);
// Appends to keys every key that the terminal has already sent. Waits only for the rest
// of an escape sequence under way. `readable`: a wait has just seen input, so
// it is read without asking again.
void DrainKeys(KeyQueue& keys, bool readable = false);

}  // namespace tome
