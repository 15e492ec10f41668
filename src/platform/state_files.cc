#include "platform/state_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/private_files.h"

namespace tome {

namespace {

// A name of our own making: no path, nothing hidden.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

class FolderHandle {
 public:
  explicit FolderHandle(int fd) : fd_(fd) {}
  ~FolderHandle() { CloseFile(fd_); }
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The folder opened, when it is a folder of this user's and no link.
int OpenOwnFolder(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Every folder of the path made where it is missing, as XDG asks: for the user alone.
void MakeFolders(const std::string& path) {
  std::size_t slash = 0;
  do {
    slash = path.find('/', slash + 1);
    std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
  } while (slash != std::string::npos);
}

}  // namespace

std::optional<std::string> StateFolder() {
  const char* off = std::getenv("TOME_STATE");
  if (off != nullptr && std::strcmp(off, "off") == 0) return std::nullopt;
  // A relative XDG_STATE_HOME is invalid and is to be ignored.
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/tome";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return std::nullopt;
  return std::string(home) + "/.local/state/tome";
}

std::optional<std::string> ReadStateFile(std::string_view name) {
  std::optional<std::string> folder = StateFolder();
  if (!folder || !IsPlainName(name)) return std::nullopt;
  FolderHandle dir(OpenOwnFolder(*folder));
  if (dir.get() < 0) return std::nullopt;
  std::string path(name);
  // Non-blocking, so that a pipe planted under the name cannot hold the reader up.
  int fd = ::openat(dir.get(), path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  FolderHandle file(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::size_t>(st.st_size) > MaxStateFileSize) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  if (!ReadWholly(fd, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size())) return std::nullopt;
  return bytes;
}

bool WriteStateFile(std::string_view name, std::string_view bytes) {
  std::optional<std::string> folder = StateFolder();
  if (!folder || !IsPlainName(name) || bytes.size() > MaxStateFileSize) return false;
  MakeFolders(*folder);
  FolderHandle dir(OpenOwnFolder(*folder));
  if (dir.get() < 0) return false;
  std::string path(name);
  std::string temporary = "." + path + "." + std::to_string(::getpid());
  int fd = -1;
  for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
    fd = ::openat(dir.get(), temporary.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // One left by an earlier run of the same number, which ended before renaming it.
    if (fd < 0 && errno == EEXIST) ::unlinkat(dir.get(), temporary.c_str(), 0);
  }
  if (fd < 0) return false;
  bool written = WriteWholly(fd, bytes.data(), bytes.size());
  written = ::close(fd) == 0 && written;
  // Renaming replaces whatever has the name, a link included, and follows nothing.
  if (!written || ::renameat(dir.get(), temporary.c_str(), dir.get(), path.c_str()) != 0) {
    ::unlinkat(dir.get(), temporary.c_str(), 0);
    return false;
  }
  return true;
}

}  // namespace tome
