// LPT1, the printer port. On Linux a print job goes where TOME_PRINTER says: a
// path (a device or a file; the bytes are appended) or "|command args" (piped
// to the command, started without a shell). Unset: "|lp -o raw" when lp is
// found along PATH, otherwise there is no printer. Bytes pass unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tome {

struct PrinterDestination {
  enum class Kind { None, Path, Command };
  Kind kind = Kind::None;
  std::string path;
  // Kind::Command: the program as named, then its arguments.
  std::vector<std::string> args;
};

PrinterDestination PrinterDestinationFromEnvironment();

// The destination of the environment, for real; what a backend offers unless
// it stands in for the printer itself.
bool DestinationReady();
// Opens the job on its first bytes; false when they could not all be sent.
bool DestinationWrite(std::string_view bytes);
// Closes the job, waiting for a printer command; false when that failed.
bool DestinationEndJob();

// What the reader calls. Bytes are gathered into blocks before they go out.
bool PrinterReady();
// false once a write of this job has failed; nothing more is sent then.
bool PrinterSend(std::string_view bytes);
// Sends the gathered bytes now, before the reader waits for the user.
bool PrinterFlush();
// Ends the job (nothing happens when nothing was sent); false when any write
// of it, or its end, failed.
bool EndPrintJob();

}  // namespace tome
