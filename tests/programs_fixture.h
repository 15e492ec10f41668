// A private place for the program tests: a directory of programs that PATH
// names, a temporary directory for swap files, and the current directory in a
// folder of its own; all put back afterwards.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace tome {

class ProgramPlace {
  TempFolder folder_;

 public:
  const std::filesystem::path root = folder_.root;
  const std::filesystem::path bin = Made(root / "bin");
  const std::filesystem::path tmp = Made(root / "tmp");
  const std::filesystem::path cwd = Made(root / "cwd");

  ProgramPlace() = default;
  ProgramPlace(const ProgramPlace&) = delete;
  ProgramPlace& operator=(const ProgramPlace&) = delete;

  // A file in dir; executable unless told otherwise.
  static std::filesystem::path Program(const std::filesystem::path& dir, const std::string& name,
                                       bool executable = true) {
    std::filesystem::path p = dir / name;
    std::ofstream(p) << "#!/bin/sh\n";
    ::chmod(p.c_str(), executable ? 0755 : 0644);
    return p;
  }
  std::filesystem::path SwapFile(char digit = '1') const {
    return tmp / (std::string("pgswap") + digit + ".$$$");
  }

 private:
  static std::filesystem::path Made(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    return dir;
  }

  ScopedEnv path_{"PATH", bin.string()};
  ScopedEnv tmpdir_{"TMPDIR", tmp.string()};
  ScopedCurrentPath cwd_{cwd};
};

}  // namespace tome
