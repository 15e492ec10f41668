// Switching on the emulated PC: which adapter it has, how many rows, its console.
#pragma once

#include "platform/backend.h"

namespace tome {

// The smallest screen the emulated PC reports: two status rows around a page of three lines.
inline constexpr int MinScreenRows = 5;

void StartMachine(Backend& backend);
// The BIOS row count for a display of this many rows (kept within 5..256).
uint8_t RowsMinusOneFor(int displayRows);

}  // namespace tome
