/*
 * Hands out queued keys in order of arrival. When the queue is empty, the screen is presented
 * before the backend is asked for more, and every such wait ends in AfterWait, which acts on a
 * break or a changed row count.
 */
#include "platform/keyboard.h"

#include "platform/video_bios.h"

namespace tome {

namespace {

uint8_t rowsSeen = 0;

// After every wait: the display may have changed size meanwhile.
void AfterWait() {
  CheckBreak();
  if (RowsMinusOne() != rowsSeen) {
    // The new count is stored before the hook runs, so a wait inside the hook does not report the
    // same change again.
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
  if (KeyBuffer.empty()) {
    ActiveBackend->Present();
    ActiveBackend->WaitForKeys(0);
    AfterWait();
  }
  return !KeyBuffer.empty();
}

void WaitForKey() {
  CheckBreak();
  if (!KeyBuffer.empty()) return;
  ActiveBackend->Present();
  ActiveBackend->WaitForKeys(-1);
  AfterWait();
}

KeyEvent ReadKey() {
  CheckBreak();
  // A wait can end without a key, so the queue is tested again before front() is used.
  while (KeyBuffer.empty()) {
    ActiveBackend->Present();
    ActiveBackend->WaitForKeys(-1);
    AfterWait();
  }
  KeyEvent key = KeyBuffer.front();
  KeyBuffer.pop_front();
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
