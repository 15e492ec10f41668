// PC scan codes of the extended keys: what a key read reports beside character
// 0, and what the terminal backend turns the sequences terminals send into.
#pragma once

#include <cstdint>

namespace tome {

namespace scan {
inline constexpr uint8_t ShiftTab = 15;
// Alt with a letter or digit, numbered by keyboard position from the first of each row.
inline constexpr uint8_t AltQ = 16;
inline constexpr uint8_t AltA = 30;
inline constexpr uint8_t AltZ = 44;
inline constexpr uint8_t AltC = 46;
inline constexpr uint8_t Alt1 = 120;
inline constexpr uint8_t F1 = 59;
inline constexpr uint8_t F2 = 60;
inline constexpr uint8_t F3 = 61;
inline constexpr uint8_t F4 = 62;
inline constexpr uint8_t F5 = 63;
inline constexpr uint8_t F6 = 64;
inline constexpr uint8_t F7 = 65;
inline constexpr uint8_t F8 = 66;
inline constexpr uint8_t F9 = 67;
inline constexpr uint8_t F10 = 68;
inline constexpr uint8_t F11 = 133;
inline constexpr uint8_t F12 = 134;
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
// Shift, Ctrl and Alt with F1..F10: ten codes each from these.
inline constexpr uint8_t ShiftF1 = 84;
inline constexpr uint8_t ShiftF3 = 86;
inline constexpr uint8_t CtrlF1 = 94;
inline constexpr uint8_t CtrlF7 = 100;
inline constexpr uint8_t AltF1 = 104;
inline constexpr uint8_t CtrlLeft = 115;
inline constexpr uint8_t CtrlRight = 116;
inline constexpr uint8_t CtrlEnd = 117;
inline constexpr uint8_t CtrlPgDn = 118;
inline constexpr uint8_t CtrlHome = 119;
inline constexpr uint8_t CtrlPgUp = 132;
inline constexpr uint8_t AltLeft = 155;
}  // namespace scan

}  // namespace tome
