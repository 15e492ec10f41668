/*
 * Stands in for terminal and printer, driven by a script of keys and checks. Waits take steps from
 * the front of the script, and a wait without a time limit throws OutOfKeys once it is empty, so a
 * test ends instead of hanging. Printer calls are recorded as jobs or, without recordPrinter,
 * passed on to the real Backend.
 */
#include "support/fake_backend.h"

#include <poll.h>

#include <algorithm>
#include <utility>

#include "platform/printer.h"

namespace tome {

void FakeBackend::WaitForKeys(KeyQueue& keys, int timeoutMs) {
  // A check runs where the reader really waits for a key, as one wait of its own.
  if (timeoutMs < 0 && !script.empty() && script.front().check) {
    // Taken off the script before it runs, so a check that itself waits for keys meets the next
    // step and not itself.
    std::function<void()> check = std::move(script.front().check);
    script.pop_front();
    check();
    return;
  }
  if (script.empty()) {
    if (timeoutMs < 0) throw OutOfKeys{};
    return;
  }
  // A wait with a time limit leaves the check in place and returns without a key, as if time had
  // run out.
  if (script.front().check) return;
  KeyEvent key = script.front().key;
  script.pop_front();
  if (key == BreakEvent) {
    breakRequested_ = true;
  } else {
    keys.push_back(key);
  }
}

bool FakeBackend::WaitForWritable(KeyQueue& keys, int fd, int timeoutMs) {
  pollfd out{fd, POLLOUT, 0};
  // Asks without waiting. An error or hang-up also counts as ready, leaving the write itself to
  // report it.
  if (::poll(&out, 1, 0) > 0) return true;
  WaitForKeys(keys, timeoutMs);
  return false;
}

bool FakeBackend::PrinterReady() {
  return recordPrinter ? printerReady : Backend::PrinterReady();
}

PrinterState FakeBackend::PrinterWrite(std::string_view bytes, std::size_t& taken) {
  ++printerWrites;
  if (!recordPrinter) return Backend::PrinterWrite(bytes, taken);
  taken = 0;
  // Even a write that stalls opens the job, so it shows up as an empty string.
  if (!jobOpen_) printerJobs.emplace_back();
  jobOpen_ = true;
  if (printerStalls != 0) {
    if (printerStalls > 0) --printerStalls;
    return PrinterState::Busy;
  }
  taken = bytes.size();
  // With printerTakes 10, a first write of 8 bytes is done and leaves 2; a second one gets 2 taken
  // and fails.
  if (printerTakes >= 0) taken = std::min(taken, static_cast<std::size_t>(printerTakes));
  printerJobs.back().append(bytes.substr(0, taken));
  if (printerTakes >= 0) printerTakes -= static_cast<long>(taken);
  return taken == bytes.size() ? PrinterState::Done : PrinterState::Failed;
}

PrinterState FakeBackend::EndPrintJob() {
  if (!recordPrinter) return Backend::EndPrintJob();
  if (!jobOpen_) return PrinterState::Done;
  // A stopped job skips the remaining looks; -1 is never counted down.
  if (commandRunsOn != 0 && !stoppedInJob_) {
    if (commandRunsOn > 0) --commandRunsOn;
    return PrinterState::Busy;
  }
  jobOpen_ = false;
  bool well = printerJobEndsWell && !std::exchange(stoppedInJob_, false);
  return well ? PrinterState::Done : PrinterState::Failed;
}

void FakeBackend::StopPrintCommand() {
  if (!recordPrinter) return Backend::StopPrintCommand();
  commandStopped = true;
  stoppedInJob_ = jobOpen_;
}

void FakeBackend::WaitForPrinter(KeyQueue& keys, int timeoutMs) {
  ++printerWaits;
  // The caller's time limit is replaced by none, so each wait uses up a step, checks included.
  if (recordPrinter) return WaitForKeys(keys, -1);
  // A real destination hangs on real programs: how soon they read or end is
  // not the script's to know, so only one that stays busy a while takes a step.
  pollfd out{DestinationWaitFd(), POLLOUT, 0};
  if (out.fd < 0) {
    ::poll(nullptr, 0, 1);
    return;
  }
  if (::poll(&out, 1, 500) > 0) return;
  Backend::WaitForPrinter(keys, timeoutMs);
}

int FakeBackend::RunProgram(const std::string& path, const std::vector<std::string>& argv) {
  // Recorded before the error is returned, so failed starts are listed too.
  started.push_back({path, argv, handedOver});
  if (startError != 0) return startError;
  if (whileRunning) whileRunning();
  return 0;
}

void FakeBackend::KeyOnOwnScreen(int col, int row, uint8_t attr, std::string_view text) {
  ownScreen.push_back({col, row, attr, std::string(text)});
  // Runs all checks in front, then uses up exactly one key.
  while (!script.empty() && script.front().check) {
    std::function<void()> check = std::move(script.front().check);
    script.pop_front();
    check();
  }
  if (script.empty()) throw OutOfKeys{};
  if (script.front().key == BreakEvent) breakRequested_ = true;
  script.pop_front();
}

}  // namespace tome
