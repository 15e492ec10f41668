// From program start to the first screen, and the closing step.
#pragma once

#include <cstdint>
#include <string>

#include "platform/short_string.h"

namespace tome {

// 1 monochrome, 2 colour without EGA/VGA, 3 EGA or VGA.
inline uint8_t DisplayClass = 3;
// Text rows of the screen; rows 1 and ScreenRows are the status rows.
inline int ScreenRows = 25;
inline int LineCount = 0;
inline String80 MarginString;
inline String80 HelpPath;
inline bool HelpFound = false;

// The layers started in order, the reader run, and the process ended with 0.
[[noreturn]] void ProgramEntry();
void RunReader();
void StartReader();
void InitScreen();
void ShutDown();
// Looks for HELP.DOC in "." and then along PATH.
void FindHelpFile();

}  // namespace tome
