/*
 * Asks the video BIOS what text display is present and keeps the answer in shared state that
 * drawing code reads. InitScreen settles the mode, rows and DisplayClass in that order, and
 * ShutDown hands the same DisplayClass to BlinkOn to undo the blink change.
 */
#include "screen/adapter.h"

#include "platform/console.h"
#include "platform/video_bios.h"
#include "screen/attributes.h"
#include "screen/cursor.h"

namespace tome {

void ScreenInit() {
  DisplayClass = 3;
  ScreenRows = 25;
  if (VideoModeNow() == 7) {
    ScreenSegment = MonoSegment;
    SnowCheck = false;
  } else {
    ScreenSegment = ColourSegment;
    SnowCheck = !HasEgaOrVga();
  }
}

uint8_t VideoModeNow() {
  return VideoMode();
}

bool HasEgaOrVga() {
  return ProbeVgaStateBuffer() || ProbeVideoAddressing() || ReadEgaInformation().has_value();
}

// The display combination code decides when the BIOS gives one, and unlisted codes count as CGA.
// Otherwise EGA information is tried, then the equipment bits, where 3 means a monochrome adapter.
uint8_t DisplayAdapter() {
  if (auto code = ReadDisplayCombination()) {
    switch (*code) {
      case 0:
        return 0;
      case 1:
        return 1;
      case 4:
        return 6;
      case 5:
        return 5;
      case 7:
        return 7;
      case 8:
        return 8;
      case 0x0A:
      case 0x0C:
        return 4;
      case 0x0B:
        return 3;
      default:
        return 2;
    }
  }
  auto ega = ReadEgaInformation();
  if (!ega) return EquipmentVideoBits() == 3 ? 1 : 2;
  return *ega == 0 ? 6 : 5;
}

bool IsColourDisplay() {
  switch (DisplayAdapter()) {
    case 1:
    case 3:
    case 5:
    case 7:
      return false;
    default:
      // Mode 2 is 80-column text without colour, so even a colour adapter counts as monochrome in
      // it.
      return VideoModeNow() != 2;
  }
}

void BlinkOff(uint8_t displayClass) {
  if (displayClass == 2) WriteCgaModeControl(0x09);  // 80x25 text, video on, blink off
  if (displayClass == 3) SetIntensityBlink(false);
}

void BlinkOn(uint8_t displayClass) {
  if (displayClass == 2) WriteCgaModeControl(0x29);  // 80x25 text, video on, blink on
  if (displayClass == 3) SetIntensityBlink(true);
}

void InitScreen() {
  // Comes before the rows are read, since setting a mode can change their number.
  if (VideoModeNow() > 7) SetVideoMode(3);
  ScreenRows = RowsMinusOne() + 1;
  ConsoleFullWindow();
  if (!IsColourDisplay()) {
    DisplayClass = 1;
  } else {
    DisplayClass = HasEgaOrVga() ? 3 : 2;
  }
  BlinkOff(DisplayClass);
  CursorOff();
}

void ShutDown() {
  BlinkOn(DisplayClass);
  CursorOn();
  ConsoleAttr = StartAttr;
  ConsoleFullWindow();
  ConsoleClear();
}

}  // namespace tome
