// Helpers for the tests of the output commands: a scratch folder that is the
// current directory while a test runs, files read back, and the key scripts
// of the T and P commands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/reader_run.h"
#include "support/temp_folder.h"

namespace tome {

// A private folder that is the current folder while it lives.
class ScratchFolder {
  TempFolder folder_;
  ScopedCurrentPath cwd_{folder_.root};

 public:
  const std::string path = folder_.root.string();
};

// The printer while a test runs.
class PrinterSetting : public ScopedEnv {
 public:
  explicit PrinterSetting(const std::string& value) : ScopedEnv("TOME_PRINTER", value) {}
};

inline std::string ReadWholeFile(const std::string& path) {
  return TempFolder::Read(path);
}
inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  TempFolder::Write(path, bytes);
}

// What send-to-file writes for these output lines, each line ended by end: LF
// in a UTF-8 file, CR LF in the classic one (TOME_TEXT=dos).
inline std::string SentFile(const std::vector<std::string>& lines, std::string_view end = "\n") {
  std::string s;
  for (int i = 0; i < 2; ++i) s += end;
  for (const std::string& l : lines) (s += l) += end;
  return s;
}

// T, the span, the name and Enter.
inline std::vector<KeyEvent> SendKeys(char span, std::string_view name) {
  return std::vector{Key('t'), Key(span)} + Typed(name) + std::vector{Key(13)};
}

}  // namespace tome
