// From program start to the first screen, and the closing step.
#pragma once

namespace tome {

// The layers started in order, the reader run, and the process ended with 0.
[[noreturn]] void ProgramEntry();
void RunReader();
void StartReader();
// The program runner's hooks to the swap layer, expanded memory allowed.
void BindSwapHooks();

}  // namespace tome
