// The signals the terminal backend answers: SIGINT, SIGTERM and SIGHUP are
// Ctrl+Break, SIGWINCH a new terminal size, SIGTSTP a request to stop and
// SIGCONT the return from a stop. Their handlers only set a flag and wake
// whoever waits, through a pipe that poll watches. Every other signal that
// would end the process gives the terminal back first and then ends it.
#pragma once

#include <termios.h>

#include <optional>
#include <string_view>

namespace tome {

// Installs the handlers.
void InstallSignalHandlers();
// Puts back the handlers found at installation.
void RestoreSignalHandlers();

// Reads the terminal's own modes, before the session changes them, for a
// handler to put back; gives them to the session too (nothing when fd is no terminal).
std::optional<termios> SaveTerminalModes(int fd);
// What gives the terminal back while the session holds it: these bytes written
// to outputFd, then the saved modes. Empty bytes: the session does not hold it,
// and nothing is restored.
void SetTerminalRestore(int outputFd, std::string_view bytes);

// A break has arrived; the flag stays set until TakeBreak.
bool BreakPending();
bool TakeBreak();
// The terminal has changed size since the last call.
bool TakeResize();

// The character typed to stop the reader (the terminal's own, usually Ctrl+Z);
// -1 when there is none or stopping is not ours to do.
int SuspendCharacter();
// SIGTSTP has arrived since the last call.
bool TakeSuspend();
// SIGCONT has arrived since the last call: the process was stopped and goes on.
bool TakeContinue();
// Stops the process as the terminal's suspend key does; returns once it
// continues, or at once when stopping is not ours.
void StopProcess();

struct Wakening {
  bool readable = false;
  // Writable, or failed: a write says which.
  bool writable = false;
};
// Waits up to timeoutMs (negative: no limit) until inputFd is readable or
// outputFd writable (-1: not watched) or a signal arrives. A terminal that
// hangs up counts as a break.
Wakening WaitForInputOrSignal(int inputFd, int timeoutMs, int outputFd = -1);

}  // namespace tome
