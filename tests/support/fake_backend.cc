#include "support/fake_backend.h"

#include <poll.h>

#include <algorithm>

#include "platform/keyboard.h"

namespace tome {

void FakeBackend::WaitForKeys(int timeoutMs) {
  // A check runs where the reader really waits for a key, as one wait of its own.
  if (timeoutMs < 0 && !script.empty() && script.front().check) {
    std::function<void()> check = std::move(script.front().check);
    script.pop_front();
    check();
    return;
  }
  if (script.empty()) {
    if (timeoutMs < 0) throw OutOfKeys{};
    return;
  }
  if (script.front().check) return;
  KeyEvent key = script.front().key;
  script.pop_front();
  if (key == BreakEvent) {
    breakRequested_ = true;
  } else {
    QueueKey(key);
  }
}

bool FakeBackend::WaitForWritable(int fd, int timeoutMs) {
  pollfd out{fd, POLLOUT, 0};
  if (::poll(&out, 1, 0) > 0) return true;
  WaitForKeys(timeoutMs);
  return false;
}

bool FakeBackend::PrinterReady() {
  return recordPrinter ? printerReady : Backend::PrinterReady();
}

bool FakeBackend::PrinterWrite(std::string_view bytes) {
  ++printerWrites;
  if (!recordPrinter) return Backend::PrinterWrite(bytes);
  if (!jobOpen_) printerJobs.emplace_back();
  jobOpen_ = true;
  if (printerTakes >= 0) {
    std::size_t room = static_cast<std::size_t>(printerTakes);
    printerJobs.back().append(bytes.substr(0, room));
    printerTakes -= static_cast<long>(std::min(room, bytes.size()));
    return room >= bytes.size();
  }
  printerJobs.back().append(bytes);
  return true;
}

bool FakeBackend::EndPrintJob() {
  if (!recordPrinter) return Backend::EndPrintJob();
  jobOpen_ = false;
  return printerJobEndsWell;
}

int FakeBackend::RunProgram(const std::string& path, const std::vector<std::string>& argv) {
  started.push_back({path, argv, handedOver});
  if (startError != 0) return startError;
  if (whileRunning) whileRunning();
  return 0;
}

void FakeBackend::KeyOnOwnScreen(int col, int row, uint8_t attr, std::string_view text) {
  ownScreen.push_back({col, row, attr, std::string(text)});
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
