#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace tome {

namespace {

constexpr int BreakSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t breakPending = 0;
volatile std::sig_atomic_t resizePending = 0;

// The self-pipe: a handler writes a byte, poll sees it; no signal is missed
// between testing the flags and starting to wait.
int wakeRead = -1;
int wakeWrite = -1;

bool installed = false;
struct sigaction savedBreak[std::size(BreakSignals)];
struct sigaction savedResize;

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

void Catch(int signal, void (*handler)(int), struct sigaction* saved) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, saved);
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
  installed = true;
}

void RestoreSignalHandlers() {
  if (!installed) return;
  for (std::size_t i = 0; i < std::size(BreakSignals); ++i) {
    sigaction(BreakSignals[i], &savedBreak[i], nullptr);
  }
  sigaction(SIGWINCH, &savedResize, nullptr);
  installed = false;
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

void WaitForInputOrSignal(int inputFd, int timeoutMs) {
  pollfd fds[2] = {{wakeRead, POLLIN, 0}, {inputFd, POLLIN, 0}};
  if (poll(fds, 2, timeoutMs) <= 0) return;
  if (fds[0].revents != 0) DrainWakePipe();
  // A terminal that has gone away is a hang-up, whether or not SIGHUP reaches us;
  // waiting on it again would only spin.
  if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) breakPending = 1;
}

}  // namespace tome
