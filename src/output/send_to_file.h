// Sending a span of the book to a plain text file (key T): two empty lines,
// then one line per output line, the style codes as angle brackets.
#pragma once

#include "platform/short_string.h"

namespace tome {

// The name entered last; the default of the next name prompt.
inline String255 LastFileName;
// The last file operation checked failed.
inline bool IOFailed = false;

// No file name entered yet, nothing failed.
void InitSendToFile();

void SendToFile();
// IOFailed := the pending file result is an error; the result is cleared.
void CheckIO();

}  // namespace tome
