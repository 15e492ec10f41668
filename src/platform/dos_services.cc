#include "platform/dos_services.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/own_executable.h"

namespace tome {

int ParamCount() {
  return static_cast<int>(CommandLine.size());
}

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
  // Directories and devices do not count as files; a symbolic link counts when it leads to a
  // regular file.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Without std::filesystem: it would bring the whole of the library's locale
// support into a reader that is linked statically.
std::string FullPath(const std::string& path) {
  std::string joined = path;
  if (!path.starts_with('/')) {
    char cwd[PATH_MAX];
    // Without a current directory the path goes back as it was given, still relative.
    if (getcwd(cwd, sizeof cwd) == nullptr) return path;
    joined = std::string(cwd) + "/" + path;
  }
  // "." and ".." go, as the shell's own paths have them resolved.
  std::vector<std::string_view> parts;
  // The parts are views into joined, which must stay unchanged until the result is built.
  // "/a/./b/../c" leaves the parts a and c and gives "/a/c".
  std::string_view rest = joined;
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." at the root has nothing to remove and is dropped.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string full;
  for (std::string_view part : parts) (full += '/') += part;
  return full.empty() ? "/" : full;
}

std::string DirectoryOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string ProgramFolder() {
  if (ProgramFolderStandIn) return *ProgramFolderStandIn;
  if (std::optional<std::string> self = OwnExecutableName()) return DirectoryOf(*self);
  // tomec --run's reader, whose file goes as it starts, stands for the book
  // source's folder, which tomec names.
  std::string run = GetEnv("TOME_RUN_FOLDER");
  return !run.empty() && run[0] == '/' ? run : "";
}

void DosInit() {
  CommandLine.clear();
}

}  // namespace tome
