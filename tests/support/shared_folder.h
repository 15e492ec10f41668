// Shared folders (sticky, writable by all, as /tmp) inside a test's own
// folder, with entries that another user owns: for the tests of what the
// reader follows and writes there. Giving an entry to another user needs root.
#pragma once

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tome {

inline bool RunningAsRoot() {
  return ::geteuid() == 0;
}

// The uid of "nobody", the other user of these tests.
inline uid_t OtherUser() {
  const passwd* p = ::getpwnam("nobody");
  return p != nullptr ? p->pw_uid : 65534;
}

// A folder with this mode (umask aside), owned by the other user when byOther.
inline void MakeFolder(const std::string& path, mode_t mode, bool byOther = false) {
  std::filesystem::create_directory(path);
  ::chmod(path.c_str(), mode);
  if (byOther && ::chown(path.c_str(), OtherUser(), static_cast<gid_t>(-1)) != 0)
    throw std::filesystem::filesystem_error("chown", path, {});
}

// A link at path naming target, owned by the other user when byOther.
inline void PlantLink(const std::string& path, const std::string& target, bool byOther = false) {
  std::filesystem::create_symlink(target, path);
  if (byOther && ::lchown(path.c_str(), OtherUser(), static_cast<gid_t>(-1)) != 0)
    throw std::filesystem::filesystem_error("lchown", path, {});
}

}  // namespace tome
