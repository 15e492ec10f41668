// Which text screen the reader writes to, whether it shows colours, attribute
// bytes, and the blink switch.
#pragma once

#include <cstdint>

namespace tome {

inline constexpr uint16_t MonoSegment = 0xB000;
inline constexpr uint16_t ColourSegment = 0xB800;

inline uint16_t ScreenSegment = ColourSegment;
// A CGA-class adapter, whose writes would be timed into the retrace.
inline bool SnowCheck = false;
// 1 monochrome, 2 colour without EGA/VGA, 3 EGA or VGA.
inline uint8_t DisplayClass = 3;
// Text rows of the screen; rows 1 and ScreenRows are the status rows.
inline int ScreenRows = 25;

void ScreenInit();
uint8_t VideoModeNow();
bool HasEgaOrVga();
// Adapter code 0..8: none, MDA, CGA, MCGA mono, MCGA colour, EGA mono, EGA colour, VGA mono, VGA
// colour.
uint8_t DisplayAdapter();
bool IsColourDisplay();
inline uint8_t MakeAttr(uint8_t fore, uint8_t back) {
  return static_cast<uint8_t>(back * 16 + fore);
}
void BlinkOff(uint8_t displayClass);
void BlinkOn(uint8_t displayClass);

// Text mode, the row count, the display class, blinking off and no cursor.
void InitScreen();
// Blinking, the cursor and the start attribute back, and the screen cleared.
void ShutDown();

}  // namespace tome
