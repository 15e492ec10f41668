// LPT1, the printer port. On Linux a print job goes where TOME_PRINTER says: a
// path (a device or a file; the bytes are appended) or "|command args" (piped
// to the command, started without a shell). Unset: "|lp -o raw" when lp is
// found along PATH, otherwise there is no printer. Bytes pass unchanged. A
// command's standard output is dropped; the first line of its standard error
// is kept for the message when it fails.
// Nothing here waits for the printer unasked: a device, FIFO or command that
// takes no more for now makes a call answer Busy, and the caller decides how
// long to wait (WaitForPrinter) and when to give up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/short_string.h"

namespace tome {

// Set as a job ends: its print command ended with a status other than 0 (or by
// a signal), and the first line it wrote on its standard error, in code page
// 437 and cut to the row (empty when it wrote none).
inline bool PrintCommandFailed = false;
inline String80 PrintCommandError;

// Power-on: no job and nothing failed.
void PrinterInit();

struct PrinterDestination {
  enum class Kind { None, Path, Command };
  Kind kind = Kind::None;
  std::string path;
  // Kind::Command: the program as named, then its arguments.
  std::vector<std::string> args;
};

PrinterDestination PrinterDestinationFromEnvironment();

// The destination of the environment, for real; what a backend offers unless
// it stands in for the printer itself. A device or FIFO that is ready is held
// open for the job, so that testing it tells a FIFO's reader nothing; a FIFO
// without a reader is not ready.
bool DestinationReady();
// Opens the job on its first bytes and sends what the destination takes now.
PrinterState DestinationWrite(std::string_view bytes, std::size_t& taken);
// Closes the job; Busy while a print command runs on (ask again).
PrinterState DestinationEndJob();
// SIGTERM to a print command that runs on; SIGKILL follows after a grace time.
void DestinationStopCommand();
// What a wait for the destination watches for writing: the job's descriptor
// while it is open, else -1.
int DestinationWaitFd();
// The reader ends during a job: the job is dropped, and its print command
// asked to end too.
void AbandonPrintJob();

// What the reader calls. Bytes are gathered and go out in blocks.
bool PrinterReady();
// Gathers bytes and sends whole blocks as far as the printer takes them now;
// Busy while a whole block is left (wait, then send nothing more until it is
// taken); Failed once a write of this job has failed.
PrinterState PrinterSend(std::string_view bytes);
// Sends all gathered bytes as far as the printer takes them now.
PrinterState PrinterFlush();
// Ends the job; bytes not yet sent are dropped. Busy while its print command
// runs on: wait and ask again. Failed when any write of it, or its end, failed.
// A ready printer with no job is let go.
PrinterState EndPrintJob();
void StopPrintCommand();

}  // namespace tome
