// The signals the terminal backend answers: SIGINT, SIGTERM and SIGHUP are
// Ctrl+Break, SIGWINCH a new terminal size. Handlers only set a flag and wake
// whoever waits, through a pipe that poll watches.
#pragma once

namespace tome {

// Installs the handlers.
void InstallSignalHandlers();
// Puts back the handlers found at installation.
void RestoreSignalHandlers();

// A break has arrived; the flag stays set until TakeBreak.
bool BreakPending();
bool TakeBreak();
// The terminal has changed size since the last call.
bool TakeResize();

// Waits up to timeoutMs (negative: no limit) until inputFd is readable (-1: none
// watched) or a signal arrives. A terminal that hangs up counts as a break.
void WaitForInputOrSignal(int inputFd, int timeoutMs);

}  // namespace tome
