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

namespace tome {

class ProgramPlace {
 public:
  ProgramPlace() {
    namespace fs = std::filesystem;
    static int serial = 0;
    root = fs::temp_directory_path() /
           ("tome-programs-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    bin = root / "bin";
    tmp = root / "tmp";
    cwd = root / "cwd";
    for (const fs::path& d : {bin, tmp, cwd}) fs::create_directories(d);
    savedPath_ = Env("PATH");
    savedTmp_ = Env("TMPDIR");
    savedCwd_ = fs::current_path();
    ::setenv("PATH", bin.c_str(), 1);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    fs::current_path(cwd);
  }
  ~ProgramPlace() {
    std::filesystem::current_path(savedCwd_);
    Restore("PATH", savedPath_);
    Restore("TMPDIR", savedTmp_);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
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

  std::filesystem::path root, bin, tmp, cwd;

 private:
  static std::optional<std::string> Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::optional<std::string> savedPath_, savedTmp_;
  std::filesystem::path savedCwd_;
};

}  // namespace tome
