/*
 * Sets the machine's globals at power-on and, on the way out, runs exit handlers and drops the
 * print job before the display is restored.
 */
#include "platform/machine.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/printer.h"
#include "platform/text_screen.h"

namespace tome {

void MachineInit(Backend& backend) {
  ActiveBackend = &backend;
  RowsNeeded = MinScreenRows;
  ExitProc = nullptr;
}

uint8_t RowsMinusOneFor(int displayRows) {
  return static_cast<uint8_t>(std::clamp(displayRows, MinScreenRows, MaxScreenRows) - 1);
}

// ExitProc is emptied before each handler runs, so a handler runs again only if something sets it
// again.
void EndProcess(int code, std::string_view message) {
  while (void (*handler)() = std::exchange(ExitProc, nullptr)) handler();
  AbandonPrintJob();
  ActiveBackend->Leave();
  if (!message.empty()) ActiveBackend->EndMessage(message);
  ActiveBackend->Exit(code);
  std::_Exit(code);  // a backend's Exit never returns; this holds the promise regardless
}

void CtrlBreak() {
  // EndProcess calls Leave again, so a backend must bear it twice.
  ActiveBackend->Leave();
  ActiveBackend->ConsoleText("^C\r\n");
  EndProcess(255);
}

}  // namespace tome
