// Reading keys: ordinary keys as their character, extended keys as their scan
// code with ExtendedKey set.
#pragma once

#include <cstdint>

namespace tome {

// Scan codes the reader tests, as characters.
namespace scan {
inline constexpr uint8_t ShiftTab = 15;
inline constexpr uint8_t AltC = 46;
inline constexpr uint8_t F1 = 59;
inline constexpr uint8_t F10 = 68;
inline constexpr uint8_t Home = 71;
inline constexpr uint8_t Up = 72;
inline constexpr uint8_t PgUp = 73;
inline constexpr uint8_t Left = 75;
inline constexpr uint8_t Right = 77;
inline constexpr uint8_t End = 79;
inline constexpr uint8_t Down = 80;
inline constexpr uint8_t PgDn = 81;
inline constexpr uint8_t Ins = 82;
inline constexpr uint8_t Del = 83;
inline constexpr uint8_t ShiftF1 = 84;
inline constexpr uint8_t ShiftF3 = 86;
inline constexpr uint8_t CtrlF7 = 100;
inline constexpr uint8_t AltF1 = 104;
inline constexpr uint8_t CtrlLeft = 115;
inline constexpr uint8_t CtrlRight = 116;
inline constexpr uint8_t CtrlPgDn = 118;
inline constexpr uint8_t CtrlPgUp = 132;
}  // namespace scan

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
