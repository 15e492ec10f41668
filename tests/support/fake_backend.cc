#include "support/fake_backend.h"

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

}  // namespace tome
