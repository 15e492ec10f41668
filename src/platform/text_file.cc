/*
 * Writes text files through a fixed buffer and leaves failures as an errno in the global InOutRes.
 * Rewrite opens the file, WriteByte fills the buffer and has FlushBuffer empty it when full, and
 * Close writes the remainder.
 */
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/private_files.h"

namespace tome {

int IOResult() {
  int r = InOutRes;
  InOutRes = 0;
  return r;
}

bool OpensForReading(const std::string& name) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool file = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  ::close(fd);
  return file;
}

void Rewrite(TextFile& f, const std::string& name) {
  f.name = name;
  f.used = 0;
  f.fd = name.empty() ? -1 : ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (name.empty()) {
    InOutRes = ENOENT;
  } else if (f.fd < 0) {
    InOutRes = errno;
  }
}

void FlushBuffer(TextFile& f) {
  const char* data = f.buffer.data();
  std::size_t left = f.used;
  // Emptied even if the write fails, so that the next WriteByte stays within the buffer.
  f.used = 0;
  if (f.fd < 0) {
    InOutRes = EBADF;
    return;
  }
  if (!WriteWholly(f.fd, data, left)) InOutRes = errno != 0 ? errno : EIO;
}

void Close(TextFile& f) {
  if (f.used > 0) FlushBuffer(f);
  // A failure already pending is kept in preference to that of close.
  if (f.fd >= 0 && ::close(f.fd) != 0 && InOutRes == 0) InOutRes = errno;
  f.fd = -1;
}

void Erase(const TextFile& f) {
  struct stat st;
  if (::stat(f.name.c_str(), &st) != 0) return;
  if (!S_ISREG(st.st_mode)) return;
  if (::unlink(f.name.c_str()) != 0) InOutRes = errno;
}

}  // namespace tome
