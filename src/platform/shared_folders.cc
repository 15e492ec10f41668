#include "platform/shared_folders.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace tome {

namespace {

// As many links as the kernel follows in one path before it gives up (ELOOP).
constexpr int MostLinks = 40;

std::string FolderOf(const std::string& entry) {
  std::size_t slash = entry.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return entry.substr(0, slash);
}

bool MayFollow(const std::string& link, const struct stat& linkFacts) {
  struct stat folder;
  if (::stat(FolderOf(link).c_str(), &folder) != 0) return false;
  return !IsSharedFolder(folder) || linkFacts.st_uid == ::geteuid() ||
         linkFacts.st_uid == folder.st_uid;
}

// Each entry of path from its start, the way the kernel walks it; linksLeft is
// shared by the whole walk, so that no tree of links makes it long.
bool WalkIsSafe(const std::string& path, int& linksLeft) {
  for (std::size_t end = 1; end <= path.size(); ++end) {
    if (end < path.size() && path[end] != '/') continue;
    if (path[end - 1] == '/') continue;
    std::string entry = path.substr(0, end);
    struct stat facts;
    // What is not there has no link in it to follow.
    if (::lstat(entry.c_str(), &facts) != 0) return true;
    if (!S_ISLNK(facts.st_mode)) continue;
    if (--linksLeft < 0 || !MayFollow(entry, facts)) return false;
    char target[PATH_MAX];
    ssize_t n = ::readlink(entry.c_str(), target, sizeof target);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof target)) return false;
    std::string named(target, static_cast<std::size_t>(n));
    if (named[0] != '/') named = FolderOf(entry) + "/" + named;
    if (!WalkIsSafe(named, linksLeft)) return false;
  }
  return true;
}

}  // namespace

bool IsSharedFolder(const struct stat& folder) {
  return S_ISDIR(folder.st_mode) && (folder.st_mode & S_ISVTX) != 0 &&
         (folder.st_mode & S_IWOTH) != 0;
}

bool LinksSafeToFollow(const std::string& path) {
  int linksLeft = MostLinks;
  return WalkIsSafe(path, linksLeft);
}

bool SafeToWriteInPlace(const std::string& path, const struct stat& file) {
  if (!S_ISREG(file.st_mode) && !S_ISFIFO(file.st_mode)) return true;
  if (file.st_uid == ::geteuid()) return true;
  // The folder that holds the file itself, past any link that led there.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  struct stat folder;
  if (::stat(FolderOf(real ? real.get() : path).c_str(), &folder) != 0) return false;
  return !IsSharedFolder(folder) || file.st_uid == folder.st_uid;
}

}  // namespace tome
