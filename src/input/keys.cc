/*
 * Turns key events into one-byte codes and looks for keys during long work. EscWaiting goes
 * through KeyArrived, then GetKey, whose ExtendedKey says how to read the byte.
 */
#include "input/keys.h"

#include "platform/keyboard.h"
#include "platform/video_bios.h"

namespace tome {

uint8_t GetKey() {
  IdleCall();
  while (!KeyWaiting()) {
    WaitForKey();
    IdleCall();
  }
  KeyEvent key = ReadKey();
  ExtendedKey = key.ch == 0;
  return ExtendedKey ? key.scan : key.ch;
}

bool KeyArrived(uint64_t& nextLook) {
  constexpr uint64_t LookSpacingMs = 30;
  // Keys already in the buffer are reported without waiting for nextLook.
  if (KeyBuffer.empty()) {
    uint64_t now = ClockMs();
    if (now < nextLook) return false;
    nextLook = now + LookSpacingMs;
  }
  return KeyWaiting();
}

bool EscWaiting(uint64_t& nextLook) {
  if (!KeyArrived(nextLook)) return false;
  // GetKey must run first, as it sets ExtendedKey. A key other than Esc is used up too.
  return GetKey() == Esc && !ExtendedKey;
}

void DetectDisplay() {
  MonoDisplay = VideoMode() == 7;
}

void SetEditCursor() {
  if (MonoDisplay) {
    BiosSetCursorShape(12, 13, false);
  } else {
    BiosSetCursorShape(6, 7, false);
  }
}

void KeysInit() {
  ExtendedKey = false;
  MonoDisplay = false;
}

}  // namespace tome
