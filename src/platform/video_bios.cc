/*
 * Answers adapter queries from the global VideoBios and records cursor, mode and blink settings
 * there, without drawing anything. The presets start from the VGA defaults and switch off the
 * calls an adapter does not answer; the one held in VideoBios.adapter decides what the query
 * functions return.
 */
#include "platform/video_bios.h"

namespace tome {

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
void SetVideoMode(uint8_t mode) {
  // Overwrites the adapter's own answer, so VideoMode reports the new mode until the adapter is
  // replaced.
  VideoBios.adapter.videoMode = mode;
}

std::optional<uint8_t> ReadDisplayCombination() {
  return VideoBios.adapter.displayCombination;
}

std::optional<uint8_t> ReadEgaInformation() {
  if (!VideoBios.adapter.egaInfo) return std::nullopt;
  // 0 is an answer, meaning colour, and differs from the empty result of an adapter without this
  // call.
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
  // Sets the same field as SetIntensityBlink, so the later call wins: 0x29 turns blinking on, 0x09
  // turns it off.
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
