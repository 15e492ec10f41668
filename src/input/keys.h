// Reading keys: ordinary keys as their character, extended keys as their scan
// code with ExtendedKey set.
#pragma once

#include <cstdint>

#include "platform/scan_codes.h"

namespace tome {

// The last key GetKey delivered was an extended key.
inline bool ExtendedKey = false;
// The display is in the monochrome text mode.
inline bool MonoDisplay = false;

uint8_t GetKey();
void DetectDisplay();
void SetEditCursor();
// a..z to A..Z; every other code unchanged.
constexpr uint8_t UpCase(uint8_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

}  // namespace tome
