#include "platform/keyboard.h"

#include "platform/video_bios.h"

namespace tome {

namespace {

uint8_t rowsSeen = 0;

// Keeps an unwanted UntypeableKey from ever being the next key, so that a
// reader told a key is waiting is never left waiting for one.
void PassOverUntypeable() {
  if (UntypeableKeysWanted) return;
  while (!KeyBuffer.empty() && KeyBuffer.front() == UntypeableKey) KeyBuffer.pop_front();
}

// After every wait: the display may have changed size meanwhile.
void AfterWait() {
  CheckBreak();
  if (RowsMinusOne() != rowsSeen) {
    rowsSeen = RowsMinusOne();
    if (DisplayResizedHook) DisplayResizedHook();
  }
}

}  // namespace

void NoteDisplayRows() {
  rowsSeen = RowsMinusOne();
}

void QueueKey(KeyEvent key) {
  KeyBuffer.push_back(key);
}

void IdleCall() {
  ++IdleCalls;
}

bool KeyWaiting() {
  CheckBreak();
  PassOverUntypeable();
  if (KeyBuffer.empty()) {
    ActiveBackend->Present();
    ActiveBackend->WaitForKeys(0);
    AfterWait();
    PassOverUntypeable();
  }
  return !KeyBuffer.empty();
}

void WaitForKey() {
  CheckBreak();
  PassOverUntypeable();
  if (!KeyBuffer.empty()) return;
  ActiveBackend->Present();
  ActiveBackend->WaitForKeys(-1);
  AfterWait();
}

KeyEvent ReadKey() {
  CheckBreak();
  PassOverUntypeable();
  while (KeyBuffer.empty()) {
    ActiveBackend->Present();
    ActiveBackend->WaitForKeys(-1);
    AfterWait();
    PassOverUntypeable();
  }
  KeyEvent key = KeyBuffer.front();
  KeyBuffer.pop_front();
  PassOverUntypeable();
  return key;
}

void DiscardKeys() {
  KeyBuffer.clear();
}

void PauseMs(int ms) {
  ActiveBackend->Present();
  ActiveBackend->Pause(ms);
  CheckBreak();
}

uint64_t ClockMs() {
  return ActiveBackend->Milliseconds();
}

}  // namespace tome
