// The emulated PC as a whole: how many rows its screen may have, and every way
// it stops.
#pragma once

#include <cstdint>
#include <string_view>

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

// Run at every way out of the reader before the display is restored, as long as
// it is set; a handler that chains puts the previous one back before it runs.
inline void (*ExitProc)() = nullptr;

// The machine switched on over backend: ActiveBackend, RowsNeeded and ExitProc as at power-on.
void MachineInit(Backend& backend);
// The BIOS row count for a display of this many rows (kept within 5..256).
uint8_t RowsMinusOneFor(int displayRows);

// Every way out of the reader goes through here, so the display is always
// restored; a message, when given, follows it on standard error.
[[noreturn]] void EndProcess(int code, std::string_view message = {});
// What the console does on Ctrl+Break once the waiting keys are dropped: "^C", exit code 255.
[[noreturn]] void CtrlBreak();

}  // namespace tome
