#include "support/fake_backend.h"

#include "platform/keyboard.h"

namespace tome {

void FakeBackend::WaitForKeys(int timeoutMs) {
  if (script.empty()) {
    if (timeoutMs < 0) throw OutOfKeys{};
    return;
  }
  KeyEvent key = script.front();
  script.pop_front();
  if (key == BreakEvent) {
    breakRequested_ = true;
  } else {
    QueueKey(key);
  }
}

}  // namespace tome
