/*
 * Answers the free-space query through statvfs, counting the blocks open to unprivileged users.
 */
#include "platform/backend.h"

#include <sys/statvfs.h>

namespace tome {

int64_t Backend::FreeDiskBytes(const std::string& dir) {
  struct statvfs fs;
  if (statvfs(dir.c_str(), &fs) != 0) return -1;
  return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

}  // namespace tome
