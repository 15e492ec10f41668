#include "tomec/temporary_file.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

namespace tome {

namespace {

// What the handler removes; a path in a fixed buffer, since a handler may not
// allocate. One file at a time is all tomec writes.
char pending[PATH_MAX];
volatile std::sig_atomic_t armed = 0;

constexpr int Ending[] = {SIGTERM, SIGINT, SIGHUP};

void RemoveAndEnd(int signal) {
  if (armed) ::unlink(pending);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void CatchEndingSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  for (int s : Ending) {
    struct sigaction now {
    }, before{};
    ::sigaction(s, nullptr, &before);
    // nohup's SIGHUP stays ignored.
    if (before.sa_handler == SIG_IGN) continue;
    now.sa_handler = RemoveAndEnd;
    sigemptyset(&now.sa_mask);
    ::sigaction(s, &now, nullptr);
  }
}

}  // namespace

TemporaryFile::TemporaryFile(std::string pathTemplate) : path_(std::move(pathTemplate)) {
  if (path_.size() >= sizeof pending) {
    errno = ENAMETOOLONG;
    return;
  }
  CatchEndingSignals();
  // The signals wait while the name is made and handed over, so that a file
  // is never made without its name where the handler finds it.
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int s : Ending) sigaddset(&ending, s);
  ::sigprocmask(SIG_BLOCK, &ending, &before);
  fd_ = ::mkstemp(path_.data());
  int error = errno;
  if (fd_ >= 0) {
    std::memcpy(pending, path_.c_str(), path_.size() + 1);
    armed = 1;
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
}

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!kept_ && armed) ::unlink(path_.c_str());
  armed = 0;
}

bool TemporaryFile::Close() {
  int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0;
}

void TemporaryFile::Keep() {
  kept_ = true;
  armed = 0;
}

}  // namespace tome
