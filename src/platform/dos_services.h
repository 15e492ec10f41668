// DOS's process and file services that the reader uses: its command line, the
// environment, and finding a file along a directory list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tome {

// The command-line parameters after the program name.
inline std::vector<std::string> CommandLine;

// Power-on: no parameters yet.
void DosInit();

int ParamCount();
// 1-based; empty when there is no such parameter.
std::string ParamStr(int i);
std::string GetEnv(const char* name);
bool FileExists(const std::string& path);
// The path made absolute against the current directory.
std::string FullPath(const std::string& path);
// The folder a path names its file in: "." for a bare name, "/" for one in the root.
std::string DirectoryOf(std::string_view path);
// The folder that holds the running program; empty when it cannot be told or
// the program's file is no longer there, but for a reader that tomec --run
// started: the folder its TOME_RUN_FOLDER names.
std::string ProgramFolder();
// When set, the folder ProgramFolder gives: a test stands a folder of its own
// in for the one that holds the test program.
inline std::optional<std::string> ProgramFolderStandIn;

}  // namespace tome
