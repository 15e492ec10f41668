// From program start to the first screen, and the closing step.
#pragma once

#include "platform/short_string.h"

namespace tome {

// Where FindHelpFile found HELP.DOC; HelpFound says whether it did.
inline String80 HelpPath;

// The layers started in order, the reader run, and the process ended with 0.
[[noreturn]] void ProgramEntry();
void RunReader();
void StartReader();
// Looks for HELP.DOC in "." and then along PATH.
void FindHelpFile();

}  // namespace tome
