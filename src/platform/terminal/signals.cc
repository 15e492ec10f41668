#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "platform/private_files.h"

namespace tome {

namespace {

constexpr int BreakSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Signals whose default action ends the process, besides the breaks; the
// real-time signals are added at installation.
constexpr int EndingSignals[] = {SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
                                 SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGSTKFLT, SIGXCPU, SIGXFSZ,
                                 SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

volatile std::sig_atomic_t breakPending = 0;
volatile std::sig_atomic_t resizePending = 0;
volatile std::sig_atomic_t suspendPending = 0;
volatile std::sig_atomic_t continuePending = 0;

// The self-pipe: a handler writes a byte, poll sees it; no signal is missed
// between testing the flags and starting to wait.
int wakeRead = -1;
int wakeWrite = -1;

bool installed = false;
struct sigaction savedBreak[std::size(BreakSignals)];
struct sigaction savedResize;
struct sigaction savedContinue;
struct sigaction savedSuspend;
// Whether SIGTSTP is ours: not when whoever started us had it ignored.
bool catchingSuspend = false;
std::array<bool, NSIG> catchingEnding{};
std::array<struct sigaction, NSIG> savedEnding{};

// What a terminating signal needs to give the terminal back, readable from a handler.
bool modesSaved = false;
termios shellModes{};
int modesFd = -1;
int restoreFd = -1;
std::array<char, 1024> restoreBytes{};
volatile std::sig_atomic_t restoreLength = 0;

void Wake() {
  int savedErrno = errno;
  // A full pipe wakes the waiter just as well, so a failed write needs nothing.
  [[maybe_unused]] ssize_t written = write(wakeWrite, "", 1);
  errno = savedErrno;
}

void OnBreak(int) {
  breakPending = 1;
  Wake();
}

void OnResize(int) {
  resizePending = 1;
  Wake();
}

void OnSuspend(int) {
  suspendPending = 1;
  Wake();
}

void OnContinue(int) {
  continuePending = 1;
  Wake();
}

// Only what is safe in a handler: write (WriteWholly uses nothing else) and tcsetattr.
void RestoreTerminal() {
  std::size_t length = static_cast<std::size_t>(restoreLength);
  if (length == 0) return;
  restoreLength = 0;
  WriteWholly(restoreFd, restoreBytes.data(), length);
  if (modesSaved) tcsetattr(modesFd, TCSADRAIN, &shellModes);
}

void OnEnding(int signal) {
  RestoreTerminal();
  // SA_RESETHAND has put the default action back, and SA_NODEFER lets the
  // signal through at once: the process ends by it, as its parent expects.
  raise(signal);
}

void Catch(int signal, void (*handler)(int), struct sigaction* saved, int flags = SA_RESTART) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, saved);
}

bool IsDefaultAction(const struct sigaction& action) {
  return action.sa_handler == SIG_DFL && (action.sa_flags & SA_SIGINFO) == 0;
}

bool IsDefault(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && IsDefaultAction(current);
}

// With the signals held, so that one arriving before a handler it should not
// have is put back meets the disposition it had: a single call each, where
// asking first would take two.
void CatchEnding(int signal) {
  if (signal <= 0 || signal >= NSIG) return;
  struct sigaction& saved = savedEnding[signal];
  Catch(signal, OnEnding, &saved, SA_RESETHAND | SA_NODEFER);
  bool wasDefault = IsDefaultAction(saved);
  if (!wasDefault) sigaction(signal, &saved, nullptr);
  catchingEnding[signal] = wasDefault;
}

void DrainWakePipe() {
  char bytes[64];
  while (read(wakeRead, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

void InstallSignalHandlers() {
  if (installed) return;
  if (wakeRead < 0) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      wakeRead = fds[0];
      wakeWrite = fds[1];
    }
  }
  for (std::size_t i = 0; i < std::size(BreakSignals); ++i) {
    Catch(BreakSignals[i], OnBreak, &savedBreak[i]);
  }
  Catch(SIGWINCH, OnResize, &savedResize);
  Catch(SIGCONT, OnContinue, &savedContinue);
  catchingSuspend = IsDefault(SIGTSTP);
  if (catchingSuspend) Catch(SIGTSTP, OnSuspend, &savedSuspend);
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  for (int signal : EndingSignals) CatchEnding(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) CatchEnding(signal);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  installed = true;
}

void RestoreSignalHandlers() {
  if (!installed) return;
  for (std::size_t i = 0; i < std::size(BreakSignals); ++i) {
    sigaction(BreakSignals[i], &savedBreak[i], nullptr);
  }
  sigaction(SIGWINCH, &savedResize, nullptr);
  sigaction(SIGCONT, &savedContinue, nullptr);
  if (catchingSuspend) sigaction(SIGTSTP, &savedSuspend, nullptr);
  catchingSuspend = false;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (catchingEnding[signal]) sigaction(signal, &savedEnding[signal], nullptr);
    catchingEnding[signal] = false;
  }
  installed = false;
}

std::optional<termios> SaveTerminalModes(int fd) {
  modesSaved = tcgetattr(fd, &shellModes) == 0;
  modesFd = fd;
  if (!modesSaved) return std::nullopt;
  return shellModes;
}

void SetTerminalRestore(int outputFd, std::string_view bytes) {
  // A handler must never see the bytes half written.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  std::size_t length = std::min(bytes.size(), restoreBytes.size());
  std::copy_n(bytes.data(), length, restoreBytes.data());
  restoreFd = outputFd;
  restoreLength = static_cast<std::sig_atomic_t>(length);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool BreakPending() {
  return breakPending != 0;
}

bool TakeBreak() {
  if (breakPending == 0) return false;
  breakPending = 0;
  return true;
}

bool TakeResize() {
  if (resizePending == 0) return false;
  resizePending = 0;
  return true;
}

int SuspendCharacter() {
  if (!catchingSuspend || !modesSaved) return -1;
  cc_t ch = shellModes.c_cc[VSUSP];
  return ch == _POSIX_VDISABLE ? -1 : ch;
}

bool TakeSuspend() {
  if (suspendPending == 0) return false;
  suspendPending = 0;
  return true;
}

bool TakeContinue() {
  if (continuePending == 0) return false;
  continuePending = 0;
  return true;
}

void StopProcess() {
  if (!catchingSuspend) return;
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  raise(SIGTSTP);
  // Here the process has been continued.
  Catch(SIGTSTP, OnSuspend, nullptr);
  suspendPending = 0;
  continuePending = 0;
}

Wakening WaitForInputOrSignal(int inputFd, int timeoutMs, int outputFd) {
  pollfd fds[3] = {{wakeRead, POLLIN, 0}, {inputFd, POLLIN, 0}, {outputFd, POLLOUT, 0}};
  if (poll(fds, 3, timeoutMs) <= 0) return {};
  if (fds[0].revents != 0) DrainWakePipe();
  // A terminal that has gone away is a hang-up, whether or not SIGHUP reaches us;
  // waiting on it again would only spin.
  if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) breakPending = 1;
  return {(fds[1].revents & POLLIN) != 0, fds[2].revents != 0};
}

}  // namespace tome
