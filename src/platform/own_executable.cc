/*
 * Finds a file that opens under one of the program's names and remembers its path, device and
 * inode. FindOwnExecutable builds the candidates and stores the first usable one in OwnExecutable,
 * or words a message. OwnExecutableName asks the /proc link afresh and falls back on that record
 * only when the link cannot be read, so the fallback needs FindOwnExecutable to have succeeded
 * earlier.
 */
#include "platform/own_executable.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace tome {

namespace {

constexpr std::string_view ProcSelfExe = "/proc/self/exe";

}  // namespace

std::vector<std::string> OwnExecutableCandidates(std::string_view execFn, std::string_view argv0,
                                                 std::string_view pathList) {
  std::vector<std::string> names{std::string(ProcSelfExe)};
  if (!execFn.empty()) names.emplace_back(execFn);
  if (argv0.empty()) return names;
  if (argv0.find('/') != std::string_view::npos) {
    if (argv0 != execFn) names.emplace_back(argv0);
    return names;
  }
  // With argv0 "tome" and pathList "/bin::/opt" this adds "/bin/tome", "./tome" and "/opt/tome".
  // The test for the last entry follows the push, so an empty list still gives "./tome".
  while (true) {
    std::size_t colon = pathList.find(':');
    std::string_view folder = pathList.substr(0, colon);
    names.push_back((folder.empty() ? std::string(".") : std::string(folder)) + "/" +
                    std::string(argv0));
    if (colon == std::string_view::npos) break;
    pathList.remove_prefix(colon + 1);
  }
  return names;
}

std::optional<OwnFile> FirstReadableFile(const std::vector<std::string>& candidates) {
  for (const std::string& name : candidates) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) continue;
    // Device and inode identify the file after its descriptor is closed, whatever its name comes
    // to mean.
    OwnFile found{name, st.st_dev, st.st_ino};
    // The /proc name stays unresolved: OwnExecutableName compares against it to tell whether the
    // record holds a usable path.
    if (name != ProcSelfExe) {
      // Resolved now, while the current folder is the one the name was given in.
      if (char* full = ::realpath(name.c_str(), nullptr)) {
        found.path = full;
        std::free(full);
      }
    }
    return found;
  }
  return std::nullopt;
}

bool FindOwnExecutable(const char* argv0, std::string& problem) {
  const char* given = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  std::string_view execFn = given ? given : "";
  std::string_view name = argv0 ? argv0 : "";
  const char* pathList = std::getenv("PATH");
  // Where PATH is unset, the folders that execvp() looks in.
  OwnExecutable = FirstReadableFile(
      OwnExecutableCandidates(execFn, name, pathList ? pathList : "/bin:/usr/bin"));
  if (OwnExecutable) return true;
  problem = "cannot open the reader's own file to find its book; tried " + std::string(ProcSelfExe);
  if (::access("/proc/self", F_OK) != 0) problem += " (/proc is not mounted)";
  if (!execFn.empty()) (problem += ", ") += execFn;
  if (!name.empty() && name != execFn) {
    (problem += ", ") += name;
    if (name.find('/') == std::string_view::npos) problem += " along PATH";
  }
  return false;
}

std::optional<std::string> OwnExecutableName() {
  char self[PATH_MAX];
  std::string path;
  struct stat running, named;
  // readlink neither ends the text with a zero nor reports a cut, so a result that fills the
  // buffer counts as unknown.
  ssize_t n = ::readlink(ProcSelfExe.data(), self, sizeof self);
  if (n > 0 && n < static_cast<ssize_t>(sizeof self)) {
    path.assign(self, static_cast<std::size_t>(n));
    // Following the link reaches the running file itself, even when its old name is gone.
    if (::stat(ProcSelfExe.data(), &running) != 0) return std::nullopt;
  } else if (n < 0 && OwnExecutable && OwnExecutable->path != ProcSelfExe) {
    path = OwnExecutable->path;
    running.st_dev = OwnExecutable->device;
    running.st_ino = OwnExecutable->inode;
  } else {
    return std::nullopt;
  }
  // The file of a program that was removed is named "PATH (deleted)": a file
  // at PATH now is not ours.
  if (::stat(path.c_str(), &named) != 0 || named.st_dev != running.st_dev ||
      named.st_ino != running.st_ino) {
    return std::nullopt;
  }
  return path;
}

}  // namespace tome
