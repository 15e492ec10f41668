#include "platform/keyboard.h"

namespace tome {

void QueueKey(KeyEvent key) { KeyBuffer.push_back(key); }

void IdleCall() { ++IdleCalls; }

bool KeyWaiting() {
  CheckBreak();
  if (KeyBuffer.empty()) {
    ActiveBackend->Present();
    ActiveBackend->WaitForKeys(0);
    CheckBreak();
  }
  return !KeyBuffer.empty();
}

void WaitForKey() {
  CheckBreak();
  if (!KeyBuffer.empty()) return;
  ActiveBackend->Present();
  ActiveBackend->WaitForKeys(-1);
  CheckBreak();
}

KeyEvent ReadKey() {
  CheckBreak();
  while (KeyBuffer.empty()) {
    ActiveBackend->Present();
    ActiveBackend->WaitForKeys(-1);
    CheckBreak();
  }
  KeyEvent key = KeyBuffer.front();
  KeyBuffer.pop_front();
  return key;
}

void DiscardKeys() { KeyBuffer.clear(); }

void PauseMs(int ms) {
  ActiveBackend->Present();
  ActiveBackend->Pause(ms);
  CheckBreak();
}

uint64_t ClockMs() { return ActiveBackend->Milliseconds(); }

}  // namespace tome
