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

}  // namespace tome
