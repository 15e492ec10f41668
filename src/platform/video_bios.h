// The emulated video BIOS: what the adapter answers to the reader's queries, the
// BIOS data byte with the row count, the cursor and the blink switch.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/backend.h"

namespace tome {

// The answers one kind of adapter gives; tests set every field.
struct AdapterAnswers {
  uint8_t videoMode = 3;
  std::optional<uint8_t> displayCombination = 8;  // active display code; none when unsupported
  bool egaInfo = true;                            // the EGA information call answers
  bool egaMonochrome = false;                     // its BH
  bool vgaStateBuffer = true;                     // AX=1C00h answers
  bool addressingSwitch = true;                   // AX=1200h BL=32h answers
  uint8_t equipmentVideo = 2;                     // equipment list bits 4-5
};

AdapterAnswers VgaColourAnswers();
AdapterAnswers EgaColourAnswers();
AdapterAnswers CgaAnswers();
AdapterAnswers MdaAnswers();

struct VideoBiosState {
  AdapterAnswers adapter = VgaColourAnswers();
  uint8_t rowsMinusOne = 24;
  uint8_t cursorCol = 0;  // 0-based, as the BIOS keeps them
  uint8_t cursorRow = 0;
  uint8_t cursorTop = 6;
  uint8_t cursorBottom = 7;
  bool cursorHidden = false;  // CH bit 5
  bool blinking = true;       // bit 7 blinks rather than brightening the background
};

inline VideoBiosState VideoBios;

// Power-on: the adapter given, else the one TOME_ADAPTER names, else the
// monochrome one where NO_COLOR is set or the display has no colours, else VGA
// colour; the rows of the display.
void VideoBiosInit(Backend& backend, std::optional<AdapterAnswers> adapter = std::nullopt);
// The text screen down to the BIOS's last row, and the BIOS cursor, as a present shows them.
ScreenContents BiosScreen();
TextCursor BiosCursor();

uint8_t VideoMode();
void SetVideoMode(uint8_t mode);
// INT 10h AX=1A00h: the active display code when the call is supported.
std::optional<uint8_t> ReadDisplayCombination();
// INT 10h AH=12h BL=10h: BH when an EGA or VGA answers.
std::optional<uint8_t> ReadEgaInformation();
bool ProbeVgaStateBuffer();
bool ProbeVideoAddressing();
uint8_t EquipmentVideoBits();
// INT 10h AX=1003h.
void SetIntensityBlink(bool blink);
// OUT 3D8h on a CGA: bit 5 enables blinking.
void WriteCgaModeControl(uint8_t value);

uint8_t RowsMinusOne();
void BiosSetCursorPosition(uint8_t col, uint8_t row);
void BiosSetCursorShape(uint8_t top, uint8_t bottom, bool hidden);

}  // namespace tome
