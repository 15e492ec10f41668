// From program start to the first screen, and the closing step.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tome {

// What the command line asks for instead of the reader: text for standard
// output or standard error, and the exit code.
struct CommandLineAnswer {
  int exitCode = 0;
  std::string out;
  std::string err;
};
// --help, --version, an unknown option, or a lone parameter that is a number
// but no colour scheme; nothing when the reader is to run, on its book or on
// a file (file_view.h). Two or more parameters are ignored.
std::optional<CommandLineAnswer> AnswerCommandLine(const std::vector<std::string>& args);

// On a machine StartFreshMachine has switched on: the reader run, and the
// process ended with 0.
[[noreturn]] void ProgramEntry();
void RunReader();
void StartReader();
// The program runner's hooks to the swap layer, expanded memory allowed.
void BindSwapHooks();

}  // namespace tome
