// The keyboard BIOS and the DOS idle call. Keys the backend delivers wait here,
// in order, until the reader reads them.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/backend.h"

namespace tome {

inline std::deque<KeyEvent> KeyBuffer;
// What the backend queues for a typed character that no field can take (code
// page 437 lacks it): an extended key with a code no PC key has. Only a reader
// that asks for such keys gets them (the line editor rings the bell); for
// every other reader they never came.
inline constexpr KeyEvent UntypeableKey{0, 0xFF};
inline bool UntypeableKeysWanted = false;
// How often the reader has given the system idle time (INT 28h).
inline uint64_t IdleCalls = 0;

// Called while the reader waits, when the display's row count has changed.
inline void (*DisplayResizedHook)() = nullptr;

// The row count the reader has taken in; set at start.
void NoteDisplayRows();
void QueueKey(KeyEvent key);
void IdleCall();
// INT 16h AH=01h: a key is waiting. Shows the screen first, as every wait does.
bool KeyWaiting();
// Sleeps until a key arrives, where the PC would spin on INT 16h AH=01h.
void WaitForKey();
// INT 16h AH=00h: waits for a key and takes it.
KeyEvent ReadKey();
void DiscardKeys();
// Milliseconds, for pauses and for spacing out presents.
void PauseMs(int ms);
uint64_t ClockMs();

}  // namespace tome
