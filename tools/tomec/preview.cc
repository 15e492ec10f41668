#include "tomec/preview.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "tomec/binder.h"
#include "tomec/temporary_file.h"

namespace tome {

namespace {

int Fail(std::FILE* err, const std::string& message) {
  std::fprintf(err, "tomec: %s\n", message.c_str());
  return 1;
}

// Starts the reader from fd, a file that no name leads to, with its book's
// program folder in the environment. The child, or -1 with why; a start that
// fails in the child (exec) is waited for and told so.
pid_t StartReader(int fd, const std::string& programFolder, const std::string& scheme, int& why) {
  // The end of this pipe closes when exec succeeds.
  int started[2];
  if (::pipe2(started, O_CLOEXEC) != 0) {
    why = errno;
    return -1;
  }
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(started[0]);
    std::string name = "tome", parameter = scheme;
    char* argv[] = {name.data(), parameter.empty() ? nullptr : parameter.data(), nullptr};
    if (char* folder = ::realpath(programFolder.empty() ? "." : programFolder.c_str(), nullptr)) {
      ::setenv("TOME_RUN_FOLDER", folder, 1);
    }
    ::fexecve(fd, argv, environ);
    int error = errno;
    (void)!::write(started[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(started[1]);
  bool failed = false;
  if (child > 0) {
    ssize_t n;
    do n = ::read(started[0], &why, sizeof why);
    while (n < 0 && errno == EINTR);
    failed = n == sizeof why;
    if (failed) ::waitpid(child, nullptr, 0);
  } else {
    why = errno;
    failed = true;
  }
  ::close(started[0]);
  return failed ? -1 : child;
}

// The reader started from memory, where nothing is written and nothing is
// left when we are killed; where the system keeps programs from running from
// memory (vm.memfd_noexec), from a private temporary file, removed before the
// reader starts. Either way the reader has no file of its own, by which it
// knows that it shows the book it was made for.
// -1 when neither starts, with what is wrong told on err.
pid_t StartBoundReader(const BoundReader& bound, const std::string& programFolder,
                       const std::string& scheme, std::FILE* err) {
  int why = 0;
  int memory = ::memfd_create("tome", MFD_CLOEXEC);
  if (memory >= 0) {
    pid_t child =
        WriteAll(memory, bound.Pieces()) ? StartReader(memory, programFolder, scheme, why) : -1;
    ::close(memory);
    if (child > 0) return child;
  }
  const char* tmp = std::getenv("TMPDIR");
  int program = -1;
  {
    TemporaryFile file(std::string(tmp && *tmp ? tmp : "/tmp") + "/tomec-run-XXXXXX");
    if (file.fd() < 0) {
      Fail(err, "cannot create a file for the reader: " + std::string(std::strerror(errno)));
      return -1;
    }
    bool written = WriteAll(file.fd(), bound.Pieces()) && ::fchmod(file.fd(), 0700) == 0;
    if (!file.Close() || !written) {
      Fail(err, "cannot write the reader to " + file.path());
      return -1;
    }
    // Opened for reading alone: a program open for writing cannot run.
    program = ::open(file.path().c_str(), O_RDONLY | O_CLOEXEC);
    why = errno;
  }
  pid_t child = program >= 0 ? StartReader(program, programFolder, scheme, why) : -1;
  if (program >= 0) ::close(program);
  if (child < 0) Fail(err, "cannot start the reader: " + std::string(std::strerror(why)));
  return child;
}

}  // namespace

int RunReaderOn(const std::string& readerPath, const std::vector<uint8_t>& image, std::FILE* err,
                const std::string& programFolder, const std::optional<std::string>& help,
                std::string_view links, const std::string& scheme) {
  BoundReader bound;
  std::string error;
  if (!MakeBoundReader(readerPath, image, bound, error, help, links)) return Fail(err, error);
  pid_t child = StartBoundReader(bound, programFolder, scheme, err);
  if (child < 0) return 1;
  // Like system(): the keys that interrupt belong to the reader while it runs.
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  int status = 0;
  pid_t waited;
  for (;;) {
    waited = ::waitpid(child, &status, WUNTRACED);
    if (waited < 0 && errno == EINTR) continue;
    if (waited < 0 || !WIFSTOPPED(status)) break;
    // The reader stopped itself (Ctrl+Z), which the shell sees only when we,
    // its child, stop too; its fg then continues the reader along with us.
    ::raise(WSTOPSIG(status));
  }
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  if (waited < 0) return Fail(err, "lost the reader: " + std::string(std::strerror(errno)));
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace tome
