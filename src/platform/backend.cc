#include "platform/backend.h"

#include <cstdlib>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/printer.h"

namespace tome {

bool Backend::PrinterReady() {
  return DestinationReady();
}
bool Backend::PrinterWrite(std::string_view bytes) {
  return DestinationWrite(bytes);
}
bool Backend::EndPrintJob() {
  return DestinationEndJob();
}

void EndProcess(int code) {
  ActiveBackend->Leave();
  ActiveBackend->Exit(code);
  std::_Exit(code);  // a backend's Exit never returns; this holds the promise regardless
}

void CtrlBreak() {
  DiscardKeys();
  ActiveBackend->Leave();
  ActiveBackend->ConsoleText("^C\r\n");
  EndProcess(255);
}

void CheckBreak() {
  if (ActiveBackend->BreakRequested()) CtrlBreak();
}

}  // namespace tome
