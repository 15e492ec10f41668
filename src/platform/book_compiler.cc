/*
 * Looks for the compiler folder by folder, replaces the running process through execv, and checks
 * what kind of standard input and output the process has.
 */
#include "platform/book_compiler.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_services.h"
#include "platform/program_files.h"

namespace tome {

namespace {

constexpr const char* CompilerName = "tomec";

}  // namespace

std::string FindBookCompiler(const std::string& readerFolder) {
  std::vector<std::string> folders{readerFolder};
  for (std::string& dir : PathDirectories(GetEnv("PATH"))) folders.push_back(std::move(dir));
  for (const std::string& dir : folders) {
    // An empty name has no last character for back() to read below.
    if (dir.empty()) continue;
    // "/usr/bin" gives "/usr/bin/tomec"; "/" gives "/tomec", without a second slash.
    std::string path = (dir.back() == '/' ? dir : dir + "/") + CompilerName;
    if (IsExecutableFile(path)) return path;
  }
  return {};
}

int ReplaceProcess(const std::string& path, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers borrow argv's strings, and execv needs the null after the last one.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execv(path.c_str(), args.data());
  return errno;
}

bool StandardInputIsText() {
  struct stat st;
  return ::fstat(STDIN_FILENO, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode));
}

bool StandardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace tome
