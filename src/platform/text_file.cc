#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tome {

int IOResult() {
  int r = InOutRes;
  InOutRes = 0;
  return r;
}

bool OpensForReading(const std::string& name) {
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
  f.used = 0;
  if (f.fd < 0) {
    InOutRes = EBADF;
    return;
  }
  while (left > 0) {
    ssize_t n = ::write(f.fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      InOutRes = n < 0 ? errno : EIO;
      return;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

void Close(TextFile& f) {
  if (f.used > 0) FlushBuffer(f);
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
