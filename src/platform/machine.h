// Switching on the emulated PC: which adapter it has, how many rows, its console.
#pragma once

#include "platform/backend.h"

namespace tome {

// The smallest screen the emulated PC reports: two status rows around a page of three lines.
inline constexpr int MinScreenRows = 5;

// The rows the screen now shown needs. A display with fewer shows a notice that
// names them instead of the screen, and keys do nothing until it grows.
inline int RowsNeeded = MinScreenRows;

// Raises RowsNeeded while a screen is shown; a screen over another needs what both need.
class RowsNeededScope {
 public:
  explicit RowsNeededScope(int rows) : saved_(RowsNeeded) {
    if (rows > RowsNeeded) RowsNeeded = rows;
  }
  ~RowsNeededScope() { RowsNeeded = saved_; }
  RowsNeededScope(const RowsNeededScope&) = delete;
  RowsNeededScope& operator=(const RowsNeededScope&) = delete;

 private:
  int saved_;
};

void StartMachine(Backend& backend);
// After another program had the display: the BIOS row count of its size now.
void TakeDisplaySize();
// The BIOS row count for a display of this many rows (kept within 5..256).
uint8_t RowsMinusOneFor(int displayRows);

}  // namespace tome
