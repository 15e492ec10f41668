#include "platform/dos_services.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace tome {

int ParamCount() { return static_cast<int>(CommandLine.size()); }

std::string ParamStr(int i) {
  if (i < 1 || i > ParamCount()) return {};
  return CommandLine[i - 1];
}

std::string GetEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FullPath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) return path;
  return p.lexically_normal().string();
}

}  // namespace tome
