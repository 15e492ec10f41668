/*
 * Wraps system file calls so that callers get plain success or failure. The two transfer loops
 * advance by what was moved, retry on EINTR and stop at the first real error. DiscardMemory works
 * on a memory range instead of a descriptor.
 */
#include "platform/private_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"

namespace tome {

std::string TemporaryDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  struct stat st;
  if (tmp != nullptr && tmp[0] == '/' && ::stat(tmp, &st) == 0 && S_ISDIR(st.st_mode) &&
      ::access(tmp, W_OK | X_OK) == 0) {
    return tmp;
  }
  return "/tmp";
}

int64_t FreeBytesIn(const std::string& dir) {
  return ActiveBackend->FreeDiskBytes(dir);
}

int CreatePrivateFile(const std::string& path) {
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool RewindFile(int fd) {
  return ::lseek(fd, 0, SEEK_SET) == 0;
}

bool WriteWholly(int fd, const void* from, std::size_t n) {
  const char* data = static_cast<const char*>(from);
  while (n > 0) {
    ssize_t done = ::write(fd, data, n);
    if (done < 0 && errno == EINTR) continue;
    // A write that returns 0 leaves errno as some earlier call set it, and the caller would then
    // report an unrelated error.
    if (done == 0) errno = 0;
    if (done <= 0) return false;
    data += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

bool ReadWholly(int fd, uint8_t* data, std::size_t n) {
  while (n > 0) {
    ssize_t done = ::read(fd, data, n);
    if (done < 0 && errno == EINTR) continue;
    // End of file before n bytes counts as failure too.
    if (done <= 0) return false;
    data += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

void CloseFile(int fd) {
  if (fd >= 0) ::close(fd);
}

bool DeleteFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

std::optional<EntryFacts> LookAtEntry(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return EntryFacts{st.st_uid == ::geteuid(), DayNumber(st.st_mtime)};
}

int DayNumber(std::time_t t) {
  constexpr std::time_t Day = 24 * 60 * 60;
  // Division truncates toward zero, so times before 1970 are shifted to round down: t = -1 gives
  // -86400 / 86400 = -1, not day 0.
  return static_cast<int>(t >= 0 ? t / Day : (t - Day + 1) / Day);
}

int TodayDayNumber() {
  return DayNumber(std::time(nullptr));
}

void DiscardMemory(void* data, std::size_t n) {
  // Whole pages go back to the system; the ends that share a page with other
  // data are cleared instead.
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t end = start + n;
  // With 4096-byte pages, start 5000 and n 10000, the whole pages run from 8192 to 12288, leaving
  // 3192 bytes before and 2712 after.
  const uintptr_t firstPage = (start + page - 1) / page * page;
  const uintptr_t lastPage = end / page * page;
  if (firstPage < lastPage &&
      ::madvise(reinterpret_cast<void*>(firstPage), lastPage - firstPage, MADV_DONTNEED) == 0) {
    std::memset(data, 0, firstPage - start);
    std::memset(reinterpret_cast<void*>(lastPage), 0, end - lastPage);
    return;
  }
  // Reached when the range covers no whole page or madvise refuses.
  std::memset(data, 0, n);
}

}  // namespace tome
