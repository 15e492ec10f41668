#include "platform/machine.h"

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "platform/dos_services.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "platform/video_bios.h"

namespace tome {

namespace {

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

uint8_t RowsMinusOneFor(int displayRows) {
  return static_cast<uint8_t>(std::clamp(displayRows, MinScreenRows, MaxScreenRows) - 1);
}

void TakeDisplaySize() {
  VideoBios.rowsMinusOne = RowsMinusOneFor(ActiveBackend->Size().rows);
  NoteDisplayRows();
}

void StartMachine(Backend& backend) {
  ActiveBackend = &backend;
  VideoBiosState bios;
  bios.adapter = ChooseAdapter(backend);
  bios.rowsMinusOne = RowsMinusOneFor(backend.Size().rows);
  if (bios.adapter.videoMode == 7) {
    bios.cursorTop = 12;
    bios.cursorBottom = 13;
  }
  VideoBios = bios;
  RowsNeeded = MinScreenRows;
  BlankTextScreen();
  ConsoleInit();
  NoteDisplayRows();
}

}  // namespace tome
