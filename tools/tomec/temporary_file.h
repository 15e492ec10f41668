// A file that tomec writes under a name of its own before it is renamed into
// place or removed: a terminating signal (SIGTERM, SIGINT, SIGHUP) on the way
// removes it too, so that no half-written file is left behind.
#pragma once

#include <string>

namespace tome {

class TemporaryFile {
 public:
  // Creates the file from a mkstemp template ("folder/.tomec-XXXXXX").
  explicit TemporaryFile(std::string pathTemplate);
  // Removes the file unless Keep came first.
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // -1 when the file could not be made (errno says why).
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Closes the file, to learn whether its last writes reached it.
  bool Close();
  // The file has its final name now, or is another's: it stays.
  void Keep();

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

}  // namespace tome
