#include "platform/backend.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/private_files.h"

namespace tome {

bool Backend::PrinterReady() {
  return DestinationReady();
}
PrinterState Backend::PrinterWrite(std::string_view bytes, std::size_t& taken) {
  return DestinationWrite(bytes, taken);
}
PrinterState Backend::EndPrintJob() {
  return DestinationEndJob();
}
void Backend::StopPrintCommand() {
  DestinationStopCommand();
}
void Backend::WaitForPrinter(int timeoutMs) {
  // A pipe or device says when it takes bytes again; a command's end is looked for now and then.
  int fd = DestinationWaitFd();
  if (fd >= 0) {
    WaitForWritable(fd, -1);
  } else {
    WaitForKeys(timeoutMs);
  }
}

int64_t Backend::FreeDiskBytes(const std::string& dir) {
  struct statvfs fs;
  if (statvfs(dir.c_str(), &fs) != 0) return -1;
  return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

void Backend::EndMessage(std::string_view text) {
  std::string line = "tome: " + std::string(text) + "\n";
  WriteWholly(STDERR_FILENO, line.data(), line.size());
}

void EndProcess(int code, std::string_view message) {
  while (void (*handler)() = std::exchange(ExitProc, nullptr)) handler();
  AbandonPrintJob();
  ActiveBackend->Leave();
  if (!message.empty()) ActiveBackend->EndMessage(message);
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
