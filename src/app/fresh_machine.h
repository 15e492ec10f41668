// Switching the emulated PC on: every layer's state as a fresh process has it.
// The program, the tests and the fuzz targets start the reader from here, so
// that a run never sees what an earlier one left.
#pragma once

#include <optional>

#include "platform/backend.h"
#include "platform/video_bios.h"

namespace tome {

// Every Init, bottom layer first, then the units' own start-up. The adapter is
// the one the environment and the display choose unless one is given. The
// book loaded and the program's own file are kept; the command line is empty.
void StartFreshMachine(Backend& backend, std::optional<AdapterAnswers> adapter = std::nullopt);

}  // namespace tome
