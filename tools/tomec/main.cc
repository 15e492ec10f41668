// tomec: the book compiler and binder.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "tomec/command_line.h"

namespace {

// A standard output that was closed: every write fails, so a lost report
// fails the run instead of passing unseen.
ssize_t Refuse(void*, const char*, size_t) {
  errno = EBADF;
  return -1;
}

// A descriptor 0, 1 or 2 that is closed would go to the first file tomec
// opens, and what is meant for the terminal would land in that file.
bool HoldStandardDescriptor(int fd) {
  if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) return false;
  int held = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  if (held >= 0 && held != fd) {
    ::dup2(held, fd);
    ::close(held);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  HoldStandardDescriptor(0);
  bool outClosed = HoldStandardDescriptor(1);
  HoldStandardDescriptor(2);
  std::FILE* out = stdout;
  if (outClosed) {
    cookie_io_functions_t refuse{nullptr, Refuse, nullptr, nullptr};
    if (std::FILE* failing = ::fopencookie(nullptr, "w", refuse)) out = failing;
  }
  return tome::RunTomec(std::vector<std::string>(argv + 1, argv + argc), out, stderr);
}
