// The keyboard BIOS, the DOS idle call, and every wait: keys the backend
// delivers wait here, in order, until the reader reads them.
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace tome {

inline KeyQueue KeyBuffer;
// Only a reader that asks for UntypeableKey gets it (the line editor rings the
// bell); for every other reader it never came.
inline bool UntypeableKeysWanted = false;
// How often the reader has given the system idle time (INT 28h).
inline uint64_t IdleCalls = 0;

// Called while the reader waits, when the display's row count has changed.
inline void (*DisplayResizedHook)() = nullptr;

// Power-on: no keys, no hook, and the BIOS row count taken as the one laid out for.
void KeyboardInit();
// After another program had the display: the BIOS row count of its size now,
// laid out for without a call of DisplayResizedHook.
void TakeDisplaySize();
void QueueKey(KeyEvent key);
void IdleCall();
// INT 16h AH=01h: a key is waiting. Shows the screen first, as every wait does.
bool KeyWaiting();
// Sleeps until a key arrives, where the PC would spin on INT 16h AH=01h.
void WaitForKey();
// INT 16h AH=00h: waits for a key and takes it.
KeyEvent ReadKey();
void DiscardKeys();
// Acts on a pending Ctrl+Break; called at every key read and console write.
void CheckBreak();
// Shows the text screen and the BIOS cursor on the display.
void PresentScreen();
// Shows the screen, then waits a little for the printer, a key or a break;
// a break ends the reader.
void WaitForPrinter();
// Shows the screen, then waits until fd takes bytes (true), a key arrives or a break does.
bool WaitForWritable(int fd);
// Milliseconds, for pauses and for spacing out presents.
void PauseMs(int ms);
uint64_t ClockMs();

}  // namespace tome
