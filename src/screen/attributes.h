// The attribute bytes every drawing routine uses. The colour schemes set the
// first five at start and on Alt+C; start-up sets the rest.
#pragma once

#include <cstdint>

namespace tome {

inline uint8_t NormalAttr = 0x07;
inline uint8_t Highlight6Attr = 0x0E;
inline uint8_t Highlight16Attr = 0x0A;
inline uint8_t Highlight3Attr = 0x0F;
inline uint8_t StatusAttr = 0x70;
inline uint8_t MarkAttr = 0x70;
inline uint8_t PromptAttr = 0x1F;
inline uint8_t FoundAttr = 0x30;
// The other matches of a search on the page; the colour schemes set it.
inline uint8_t MatchAttr = 0x87;
// The console attribute in force when the reader started.
inline uint8_t StartAttr = 0x07;

inline void AttributesInit() {
  NormalAttr = 0x07;
  Highlight6Attr = 0x0E;
  Highlight16Attr = 0x0A;
  Highlight3Attr = 0x0F;
  StatusAttr = 0x70;
  MarkAttr = 0x70;
  PromptAttr = 0x1F;
  FoundAttr = 0x30;
  MatchAttr = 0x87;
  StartAttr = 0x07;
}

}  // namespace tome
