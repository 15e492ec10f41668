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

void ScreenInit();
uint8_t VideoModeNow();
bool HasEgaOrVga();
// Adapter code 0..8: none, MDA, CGA, MCGA mono, MCGA colour, EGA mono, EGA colour, VGA mono, VGA colour.
uint8_t DisplayAdapter();
bool IsColourDisplay();
inline uint8_t MakeAttr(uint8_t fore, uint8_t back) {
  return static_cast<uint8_t>(back * 16 + fore);
}
void BlinkOff(uint8_t displayClass);
void BlinkOn(uint8_t displayClass);

}  // namespace tome
