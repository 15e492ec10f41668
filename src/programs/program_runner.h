// Running the program of a program line: finding it beside the reader or along
// PATH, handing it the terminal, swapping the reader out unless told not to,
// and the screen rebuilt afterwards with a message of our own when it could
// not start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/short_string.h"

namespace tome {

// The options of the program line being run: -P and -S.
inline bool NoPause = false;
inline bool NoSwap = false;
// The outcome of the last start: 0 it ran, 2 not found, 8 not enough memory,
// 1 the reader could not be saved, other values other DOS errors.
inline uint16_t ExecResult = 0;
// The swap file's name; its seventh character, a digit, is raised while the name is taken.
inline ShortString<11> SwapName("pgswap1.$$$");
inline std::string SwapPath;

// The swap layer, as program entry binds it.
inline bool (*PrepareSwapHook)(std::string_view swapPath) = nullptr;
inline uint16_t (*ExecSwappedHook)(const std::string& path, std::string_view params) = nullptr;
inline void (*ReleaseSwapHook)() = nullptr;

// Power-on: nothing run, the first swap file name, no swap layer bound.
void ProgramRunnerInit();

// The command part of a program line.
struct ProgramCommand {
  String255 name;     // upper-cased
  String255 spelled;  // as the line writes it
  String255 params;
  bool noPause = false;
  bool noSwap = false;
};
// Nothing for a line without ":" after its options or "]" after its command.
std::optional<ProgramCommand> ReadProgramCommand(std::string_view line);

// Runs the program named by a program line (its text with colour codes kept).
void RunProgramLine(std::string_view text);
// The line's command: line becomes the upper-cased program name, spelled the
// name as the line writes it, params the parameters; sets NoPause and NoSwap.
// False for a line that ReadProgramCommand does not take.
bool ParseProgramLine(String255& line, String255& params, String255& spelled);
// Finds and starts the program named as spelled; sets ExecResult.
void ExecProgram(std::string_view spelled, std::string_view params, bool noSwap);
// The file that the program name stands for, or empty. A relative name, with
// or without folders in it, is looked for under each of ProgramFolders in turn
// without regard to case; an absolute one is taken as it stands. A name whose
// last part has no dot is looked for so, then with ".com", then with ".exe".
std::string FindProgramFile(std::string_view spelled);
// A left-over swap file last changed on fileDay is old enough to delete: from
// before yesterday (both local day numbers).
bool SwapFileIsStale(int fileDay, int today);
// Starts the program with the reader still in memory.
void PlainExec(const std::string& path, std::string_view params);

}  // namespace tome
