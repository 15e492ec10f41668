// Reading keys: ordinary keys as their character, extended keys as their scan
// code with ExtendedKey set.
#pragma once

#include <cstdint>

#include "platform/scan_codes.h"

namespace tome {

// Ordinary keys the reader tests, as GetKey delivers them.
inline constexpr uint8_t Backspace = 8;
inline constexpr uint8_t Tab = 9;
inline constexpr uint8_t CtrlL = 12;
inline constexpr uint8_t Enter = 13;
inline constexpr uint8_t CtrlS = 19;
inline constexpr uint8_t Esc = 27;

// The last key GetKey delivered was an extended key.
inline bool ExtendedKey = false;
// The display is in the monochrome text mode.
inline bool MonoDisplay = false;
void KeysInit();

uint8_t GetKey();
// For long work that Esc stops: takes a waiting key, true when it is Esc (not
// an extended key). Looking for keys not yet delivered shows the screen, which
// costs far more than the work between looks, so that is done only a few
// times a second; nextLook keeps the time of the next look.
bool EscWaiting(uint64_t& nextLook);
// The same look, for work that any key stops: true when a key is waiting, which stays to be read.
bool KeyArrived(uint64_t& nextLook);
void DetectDisplay();
void SetEditCursor();
// a..z to A..Z; every other code unchanged.
constexpr uint8_t UpCase(uint8_t c) {
  return c >= 'a' && c <= 'z' ? c - 32 : c;
}

}  // namespace tome
