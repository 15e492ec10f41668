/*
 * Holds the emulated video BIOS as one shared record, VideoBios, which every call here reads or
 * writes. VideoBiosInit replaces the whole record with the chosen adapter's answers and the
 * display's row count; the setters then change single fields. BiosScreen and BiosCursor work out
 * their results from the record on each call, so a change shows only when they are called again.
 */
#include "platform/video_bios.h"

#include <string>

#include "platform/dos_services.h"
#include "platform/machine.h"
#include "platform/text_screen.h"

namespace tome {

namespace {

// A value that equals none of the four names, the unset variable included, falls through to the
// checks on NO_COLOR and the colour count.
AdapterAnswers ChooseAdapter(Backend& backend) {
  std::string chosen = GetEnv("TOME_ADAPTER");
  if (chosen == "vga") return VgaColourAnswers();
  if (chosen == "ega") return EgaColourAnswers();
  if (chosen == "cga") return CgaAnswers();
  if (chosen == "mda") return MdaAnswers();
  if (!GetEnv("NO_COLOR").empty() || backend.ColourCount() == 0) return MdaAnswers();
  return VgaColourAnswers();
}

}  // namespace

void VideoBiosInit(Backend& backend, std::optional<AdapterAnswers> adapter) {
  // Starting from a fresh record puts the cursor position, its visibility and the blink switch
  // back to their defaults too.
  VideoBiosState bios;
  bios.adapter = adapter ? *adapter : ChooseAdapter(backend);
  bios.rowsMinusOne = RowsMinusOneFor(backend.Size().rows);
  if (bios.adapter.videoMode == 7) {
    bios.cursorTop = 12;
    bios.cursorBottom = 13;
  }
  VideoBios = bios;
}

ScreenContents BiosScreen() {
  return {TextScreen, VideoBios.rowsMinusOne + 1, VideoBios.blinking,
          VideoBios.adapter.videoMode == 7, RowsNeeded};
}

// One that fills half its cell or more is a block.
TextCursor BiosCursor() {
  const VideoBiosState& bios = VideoBios;
  int cellHeight = bios.adapter.videoMode == 7 ? 14 : 8;
  int scanLines = bios.cursorBottom - bios.cursorTop + 1;
  return {bios.cursorRow, bios.cursorCol, bios.cursorHidden, scanLines * 2 >= cellHeight};
}

AdapterAnswers VgaColourAnswers() {
  return {};
}

AdapterAnswers EgaColourAnswers() {
  AdapterAnswers a;
  a.displayCombination.reset();
  a.vgaStateBuffer = false;
  a.addressingSwitch = false;
  return a;
}

AdapterAnswers CgaAnswers() {
  AdapterAnswers a;
  a.displayCombination.reset();
  a.egaInfo = false;
  a.vgaStateBuffer = false;
  a.addressingSwitch = false;
  return a;
}

AdapterAnswers MdaAnswers() {
  AdapterAnswers a = CgaAnswers();
  a.videoMode = 7;
  a.equipmentVideo = 3;
  return a;
}

uint8_t VideoMode() {
  return VideoBios.adapter.videoMode;
}
// Changes the mode alone; the equipment bits and the cursor lines stay as they were.
void SetVideoMode(uint8_t mode) {
  VideoBios.adapter.videoMode = mode;
}

std::optional<uint8_t> ReadDisplayCombination() {
  return VideoBios.adapter.displayCombination;
}

std::optional<uint8_t> ReadEgaInformation() {
  // No answer is kept apart from the answer 0, which means colour.
  if (!VideoBios.adapter.egaInfo) return std::nullopt;
  return VideoBios.adapter.egaMonochrome ? 1 : 0;
}

bool ProbeVgaStateBuffer() {
  return VideoBios.adapter.vgaStateBuffer;
}
bool ProbeVideoAddressing() {
  return VideoBios.adapter.addressingSwitch;
}
uint8_t EquipmentVideoBits() {
  return VideoBios.adapter.equipmentVideo;
}

void SetIntensityBlink(bool blink) {
  VideoBios.blinking = blink;
}
void WriteCgaModeControl(uint8_t value) {
  VideoBios.blinking = (value & 0x20) != 0;
}

uint8_t RowsMinusOne() {
  return VideoBios.rowsMinusOne;
}

void BiosSetCursorPosition(uint8_t col, uint8_t row) {
  VideoBios.cursorCol = col;
  VideoBios.cursorRow = row;
}

void BiosSetCursorShape(uint8_t top, uint8_t bottom, bool hidden) {
  VideoBios.cursorTop = top;
  VideoBios.cursorBottom = bottom;
  VideoBios.cursorHidden = hidden;
}

}  // namespace tome
