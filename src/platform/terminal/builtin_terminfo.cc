/*
 * Writes the built-in terminfo entry into a fresh temporary folder and points TERMINFO there, then
 * undoes both in the destructor. An empty folder_ means that nothing was set up. The environment
 * belongs to the whole process, so other code sees the change while the object lives.
 */
#include "platform/terminal/builtin_terminfo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/private_files.h"

namespace tome {

namespace {

// The folders between `folder` and the entry, outermost first.
std::vector<std::string> FoldersOnTheWay(const std::string& folder) {
  // An entry path a/b/c gives folder/a and folder/a/b; the last part is the file itself.
  std::vector<std::string> folders;
  std::string_view path = BuiltInTerminfoPath;
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
       slash = path.find('/', slash + 1)) {
    folders.push_back(folder + "/" + std::string(path.substr(0, slash)));
  }
  return folders;
}

}  // namespace

BuiltInTerminfo::BuiltInTerminfo() {
  std::string pattern = TemporaryDirectory() + "/tome-terminfo-XXXXXX";
  // folder_ stays empty here, so the destructor leaves TERMINFO alone.
  if (::mkdtemp(pattern.data()) == nullptr) return;
  folder_ = pattern;
  for (const std::string& folder : FoldersOnTheWay(folder_)) ::mkdir(folder.c_str(), 0700);
  int fd = CreatePrivateFile(folder_ + "/" + BuiltInTerminfoPath);
  if (fd >= 0) {
    WriteWholly(fd, BuiltInTerminfoEntry, BuiltInTerminfoSize);
    CloseFile(fd);
  }
  if (const char* before = std::getenv("TERMINFO")) {
    hadTerminfo_ = true;
    // Copied, because the setenv below may invalidate the pointer from getenv.
    terminfo_ = before;
  }
  ::setenv("TERMINFO", folder_.c_str(), 1);
}

BuiltInTerminfo::~BuiltInTerminfo() {
  if (folder_.empty()) return;
  // Programs that the reader starts see the environment it was given.
  if (hadTerminfo_) {
    ::setenv("TERMINFO", terminfo_.c_str(), 1);
  } else {
    ::unsetenv("TERMINFO");
  }
  ::unlink((folder_ + "/" + BuiltInTerminfoPath).c_str());
  std::vector<std::string> folders = FoldersOnTheWay(folder_);
  // Innermost first, since rmdir removes only empty folders.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::rmdir(it->c_str());
  ::rmdir(folder_.c_str());
}

}  // namespace tome
