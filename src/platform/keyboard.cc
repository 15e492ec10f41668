#include "platform/keyboard.h"

#include "platform/machine.h"
#include "platform/video_bios.h"

namespace tome {

namespace {

// How often a wait for the printer looks whether the print command has ended:
// its end wakes nobody.
constexpr int CommandLookMs = 100;

uint8_t rowsSeen = 0;

// Keeps an unwanted UntypeableKey from ever being the next key, so that a
// reader told a key is waiting is never left waiting for one.
void PassOverUntypeable() {
  if (UntypeableKeysWanted) return;
  while (!KeyBuffer.empty() && KeyBuffer.front() == UntypeableKey) KeyBuffer.pop_front();
}

// The display may have changed size during a wait: the BIOS rows follow it.
void TakeSize() {
  VideoBios.rowsMinusOne = RowsMinusOneFor(ActiveBackend->Size().rows);
}

// After every wait for keys: a screen laid out for other rows is laid out again.
void AfterWait() {
  TakeSize();
  CheckBreak();
  if (RowsMinusOne() != rowsSeen) {
    rowsSeen = RowsMinusOne();
    if (DisplayResizedHook) DisplayResizedHook();
  }
}

void WaitForKeys(int timeoutMs) {
  PresentScreen();
  ActiveBackend->WaitForKeys(KeyBuffer, timeoutMs);
  AfterWait();
}

}  // namespace

void KeyboardInit() {
  KeyBuffer.clear();
  UntypeableKeysWanted = false;
  IdleCalls = 0;
  DisplayResizedHook = nullptr;
  rowsSeen = RowsMinusOne();
}

void TakeDisplaySize() {
  TakeSize();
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
    WaitForKeys(0);
    PassOverUntypeable();
  }
  return !KeyBuffer.empty();
}

void WaitForKey() {
  CheckBreak();
  PassOverUntypeable();
  if (!KeyBuffer.empty()) return;
  WaitForKeys(-1);
}

KeyEvent ReadKey() {
  CheckBreak();
  PassOverUntypeable();
  while (KeyBuffer.empty()) {
    WaitForKeys(-1);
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

void CheckBreak() {
  if (!ActiveBackend->BreakRequested()) return;
  DiscardKeys();
  CtrlBreak();
}

void PresentScreen() {
  ActiveBackend->Present(BiosScreen(), BiosCursor());
}

void WaitForPrinter() {
  PresentScreen();
  ActiveBackend->WaitForPrinter(KeyBuffer, CommandLookMs);
  TakeSize();
  CheckBreak();
}

bool WaitForWritable(int fd) {
  PresentScreen();
  bool writable = ActiveBackend->WaitForWritable(KeyBuffer, fd, -1);
  TakeSize();
  if (!writable) CheckBreak();
  return writable;
}

void PauseMs(int ms) {
  PresentScreen();
  ActiveBackend->Pause(ms);
  CheckBreak();
}

uint64_t ClockMs() {
  return ActiveBackend->Milliseconds();
}

}  // namespace tome
