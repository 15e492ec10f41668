// Switching on the emulated PC: which adapter it has, how many rows, its console.
#pragma once

#include "platform/backend.h"

namespace tome {

// The smallest screen the emulated PC reports: two status rows around a page of three lines.
inline constexpr int MinScreenRows = 5;

void StartMachine(Backend& backend);
// After another program had the display: the BIOS row count of its size now.
void TakeDisplaySize();
// The BIOS row count for a display of this many rows (kept within 5..256).
uint8_t RowsMinusOneFor(int displayRows);

}  // namespace tome
