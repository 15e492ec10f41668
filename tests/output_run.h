// Helpers for the tests of the output commands: a scratch folder that is the
// current directory while a test runs, files read back, and the key scripts
// of the T and P commands.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "search_run.h"

namespace tome {

class ScratchFolder {
 public:
  ScratchFolder() : home_(std::filesystem::current_path()) {
    char name[] = "/tmp/tome-output-XXXXXX";
    path = mkdtemp(name);
    std::filesystem::current_path(path);
  }
  ~ScratchFolder() {
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(path);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string path;

 private:
  std::filesystem::path home_;
};

// The printer while a test runs: TOME_PRINTER set, then unset again.
class PrinterSetting {
 public:
  explicit PrinterSetting(const std::string& value) { setenv("TOME_PRINTER", value.c_str(), 1); }
  ~PrinterSetting() { unsetenv("TOME_PRINTER"); }
  PrinterSetting(const PrinterSetting&) = delete;
  PrinterSetting& operator=(const PrinterSetting&) = delete;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// What send-to-file writes for these output lines.
inline std::string SentFile(const std::vector<std::string>& lines) {
  std::string s = "\r\n\r\n";
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// T, the span, the name and Enter.
inline std::vector<KeyEvent> SendKeys(char span, std::string_view name) {
  return std::vector{Key('t'), Key(span)} + Typed(name) + std::vector{Key(13)};
}

}  // namespace tome
