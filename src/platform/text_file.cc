#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "format/cp437.h"
#include "platform/backend.h"
#include "platform/dos_services.h"
#include "platform/host_path.h"
#include "platform/keyboard.h"
#include "platform/shared_folders.h"

namespace tome {

namespace {

// O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of
// waiting for one, and a slow pipe or device makes a write wait where keys
// and breaks are seen.
constexpr int WriteFlags = O_WRONLY | O_NONBLOCK | O_CLOEXEC;

// The file already there at name: through a link only if the link may be
// followed (what a link names is made if it is missing); only if it may be
// written in place; cut to nothing.
int OpenExisting(TextFile& f, const std::string& name) {
  int fd = ::open(name.c_str(), WriteFlags | O_NOFOLLOW);
  if (fd < 0 && errno == ELOOP) {
    if (!LinksSafeToFollow(name)) {
      errno = EACCES;
      return -1;
    }
    fd = ::open(name.c_str(), WriteFlags | O_CREAT, 0666);
  }
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !SafeToWriteInPlace(name, st)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  if (S_ISREG(st.st_mode)) {
    if (::ftruncate(fd, 0) != 0) {
      int why = errno;
      ::close(fd);
      errno = why;
      return -1;
    }
    f.truncated = true;
  }
  return fd;
}

// A new file made exclusively, so that the file is known to be ours; else the
// one there. One removed between the two opens is made anew.
int OpenToWrite(TextFile& f, const std::string& name) {
  if (!LinksSafeToFollow(name)) {
    errno = EACCES;
    return -1;
  }
  constexpr int Tries = 3;
  for (int i = 0; i < Tries; ++i) {
    int fd = ::open(name.c_str(), WriteFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      struct stat st;
      if (::fstat(fd, &st) == 0) {
        f.created = true;
        f.device = st.st_dev;
        f.inode = st.st_ino;
      }
      return fd;
    }
    if (errno != EEXIST) return -1;
    fd = OpenExisting(f, name);
    if (fd >= 0 || errno != ENOENT) return fd;
  }
  return -1;
}

// All n bytes. A pipe or device that takes no more for now is waited for; a
// reader gone from a pipe is a failed write (EPIPE), not the end of the process.
bool WriteOut(TextFile& f, const char* data, std::size_t n) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved {};
  sigaction(SIGPIPE, &ignore, &saved);
  bool ok = true;
  while (n > 0) {
    ssize_t done = ::write(f.fd, data, n);
    if (done > 0) {
      data += done;
      n -= static_cast<std::size_t>(done);
      continue;
    }
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && errno == EAGAIN && !f.givenUp) {
      // The screen says what is being waited for.
      if (WaitForWritable(f.fd)) continue;
      f.givenUp = f.giveUp != nullptr && f.giveUp();
      continue;
    }
    if (done < 0 && errno == EAGAIN) errno = ECANCELED;
    if (done == 0) errno = EIO;
    ok = false;
    break;
  }
  int why = errno;
  sigaction(SIGPIPE, &saved, nullptr);
  errno = why;
  return ok;
}

void Put(TextFile& f, const char* bytes, std::size_t n) {
  if (f.used + n > TextBufferSize) FlushBuffer(f);
  std::memcpy(f.buffer.data() + f.used, bytes, n);
  f.used += n;
  if (f.used == TextBufferSize) FlushBuffer(f);
}

void PutGlyph(TextFile& f, uint8_t c) {
  char utf8[4];
  Put(f, utf8, EncodeUtf8(Cp437ToUnicode(c), utf8));
}

// A CR that no LF follows is text, and shows as its glyph.
void PutPendingCr(TextFile& f) {
  if (!f.crPending) return;
  f.crPending = false;
  PutGlyph(f, '\r');
}

}  // namespace

void WriteGlyph(TextFile& f, uint8_t c) {
  if (f.crPending && c == '\n') {
    f.crPending = false;
    Put(f, "\n", 1);
    return;
  }
  PutPendingCr(f);
  if (c == '\r') {
    f.crPending = true;
  } else {
    PutGlyph(f, c);
  }
}

int IOResult() {
  int r = InOutRes;
  InOutRes = 0;
  return r;
}

bool OpensForReading(const std::string& name) {
  const std::string path = HostPath(name);
  if (!LinksSafeToFollow(path)) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool file = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  ::close(fd);
  return file;
}

void Rewrite(TextFile& f, const std::string& name) {
  f.name = HostPath(name);
  f.used = 0;
  f.created = false;
  f.truncated = false;
  f.givenUp = false;
  f.dosText = GetEnv("TOME_TEXT") == "dos";
  f.crPending = false;
  if (name.empty()) {
    f.fd = -1;
    InOutRes = ENOENT;
    return;
  }
  f.fd = OpenToWrite(f, f.name);
  if (f.fd < 0) InOutRes = errno;
}

void FlushBuffer(TextFile& f) {
  const char* data = f.buffer.data();
  std::size_t left = f.used;
  f.used = 0;
  if (f.fd < 0) {
    InOutRes = EBADF;
    return;
  }
  if (!WriteOut(f, data, left)) InOutRes = errno != 0 ? errno : EIO;
}

void Close(TextFile& f) {
  PutPendingCr(f);
  if (f.used > 0) FlushBuffer(f);
  if (f.fd >= 0 && ::close(f.fd) != 0 && InOutRes == 0) InOutRes = errno;
  f.fd = -1;
}

void Erase(const TextFile& f) {
  if (!f.created) return;
  // Only the very file made: whatever took its name since stays.
  struct stat st;
  if (::lstat(f.name.c_str(), &st) != 0) return;
  if (st.st_dev != f.device || st.st_ino != f.inode) return;
  if (::unlink(f.name.c_str()) != 0) InOutRes = errno;
}

bool WriteBytes(TextFile& f, std::string_view bytes) {
  for (char c : bytes) {
    WriteByte(f, static_cast<uint8_t>(c));
    if (InOutRes != 0) return false;
  }
  return InOutRes == 0;
}

void TextFileInit() {
  InOutRes = 0;
}

}  // namespace tome
