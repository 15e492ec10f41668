#include "tomec/preview.h"

#include <fcntl.h>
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

}  // namespace

int RunReaderOn(const std::string& readerPath, const std::vector<uint8_t>& image, std::FILE* err,
                const std::string& programFolder, const std::optional<std::string>& help,
                std::string_view links) {
  BoundReader bound;
  std::string error;
  if (!MakeBoundReader(readerPath, image, bound, error, help, links)) return Fail(err, error);

  const char* tmp = std::getenv("TMPDIR");
  std::optional<TemporaryFile> file;
  file.emplace(std::string(tmp && *tmp ? tmp : "/tmp") + "/tomec-run-XXXXXX");
  const std::string path = file->path();
  if (file->fd() < 0)
    return Fail(err, "cannot create a file for the reader: " + std::string(std::strerror(errno)));
  bool written = WriteAll(file->fd(), bound.Pieces()) && ::fchmod(file->fd(), 0700) == 0;
  if (!file->Close() || !written) return Fail(err, "cannot write the reader to " + path);

  // The reader reads its book through /proc/self/exe, so its file can go as
  // soon as it runs: the end of this pipe closes when exec succeeds.
  int started[2];
  if (::pipe2(started, O_CLOEXEC) != 0)
    return Fail(err, "cannot start the reader: " + std::string(std::strerror(errno)));
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(started[0]);
    std::string name = path;
    char* argv[] = {name.data(), nullptr};
    if (char* folder = ::realpath(programFolder.empty() ? "." : programFolder.c_str(), nullptr)) {
      ::setenv("TOME_RUN_FOLDER", folder, 1);
    }
    ::execv(name.c_str(), argv);
    int why = errno;
    (void)!::write(started[1], &why, sizeof why);
    ::_exit(127);
  }
  ::close(started[1]);
  int why = 0;
  bool failed = false;
  if (child > 0) {
    ssize_t n;
    do n = ::read(started[0], &why, sizeof why);
    while (n < 0 && errno == EINTR);
    failed = n == sizeof why;
  } else {
    why = errno;
    failed = true;
  }
  ::close(started[0]);
  file.reset();
  if (failed) {
    if (child > 0) ::waitpid(child, nullptr, 0);
    return Fail(err, "cannot start the reader: " + std::string(std::strerror(why)));
  }
  // Like system(): the keys that interrupt belong to the reader while it runs.
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  int status = 0;
  pid_t waited;
  do waited = ::waitpid(child, &status, 0);
  while (waited < 0 && errno == EINTR);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  if (waited < 0) return Fail(err, "lost the reader: " + std::string(std::strerror(errno)));
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace tome
