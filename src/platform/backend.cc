/*
 * Supplies the default printer and disk services of a backend, and the single way out that
 * restores the display before the process ends.
 */
#include "platform/backend.h"

#include <sys/statvfs.h>

#include <cstdlib>
#include <utility>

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

int64_t Backend::FreeDiskBytes(const std::string& dir) {
  struct statvfs fs;
  if (statvfs(dir.c_str(), &fs) != 0) return -1;
  return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

// Each handler is taken out of ExitProc before it runs, so one that puts its predecessor back gets
// that one run next, and the loop ends once none is set.
void EndProcess(int code) {
  while (void (*handler)() = std::exchange(ExitProc, nullptr)) handler();
  ActiveBackend->Leave();
  ActiveBackend->Exit(code);
  std::_Exit(code);  // a backend's Exit never returns; this holds the promise regardless
}

// The display is restored before "^C" is written, so the text lands on the screen the user returns
// to.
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
