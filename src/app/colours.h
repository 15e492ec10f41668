// The colour globals every drawing routine uses, and the colour schemes.
#pragma once

#include <cstdint>

namespace tome {

inline constexpr int ColourSchemeCount = 19;

inline uint8_t NormalAttr = 0x07;
inline uint8_t Highlight6Attr = 0x0E;
inline uint8_t Highlight16Attr = 0x0A;
inline uint8_t Highlight3Attr = 0x0F;
inline uint8_t StatusAttr = 0x70;
inline uint8_t MarkAttr = 0x70;
inline uint8_t PromptAttr = 0x1F;
inline uint8_t FoundAttr = 0x30;
// The console attribute in force when the reader started.
inline uint8_t StartAttr = 0x07;

// Scheme 0 depends on the display, scheme 1 is the book's own.
void LoadColourScheme(uint8_t scheme);
void ChoosePromptAttr();
// Picks the scheme at start, with the command-line option; may end the process.
void InitColours();

}  // namespace tome
