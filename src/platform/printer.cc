/*
 * Gathers printer bytes into blocks and delivers them to a file, a device or the standard input of
 * a command. PrinterSend fills the block, PrinterFlush hands it to the active backend, and
 * EndPrintJob flushes, ends the backend's job and clears the state for the next one. The
 * Destination functions do the real delivery: the first write opens the job, and DestinationEndJob
 * closes it, waits for the command and restores SIGPIPE. Both halves keep their state in
 * file-level variables, so they handle one job at a time, and a failure sticks until that job is
 * ended.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/backend.h"
#include "platform/dos_services.h"
#include "platform/private_files.h"
#include "platform/program_files.h"

extern char** environ;

namespace tome {

namespace {

constexpr std::size_t BlockSize = 4096;

std::vector<std::string> SplitAtBlanks(std::string_view s) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) words.emplace_back(s.substr(start, i - start));
  }
  return words;
}

std::vector<std::string> SplitPath(std::string_view s) {
  std::vector<std::string> dirs;
  std::size_t start = 0;
  // The loop runs one step past the end so that the last piece is stored too. Empty pieces are
  // kept: "/bin::/usr" gives "/bin", "" and "/usr", and FindProgram takes the empty one as the
  // current directory.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == ':') {
      dirs.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return dirs;
}

// The program as posix_spawnp would find it; empty when it is nowhere.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  for (const std::string& dir : SplitPath(GetEnv("PATH"))) {
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

bool PathWritable(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return false;
    if (S_ISREG(st.st_mode)) return ::access(path.c_str(), W_OK) == 0;
    // A device: it is ready when it opens.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }
  // Where a new file would be made.
  std::string folder = DirectoryOf(path);
  // Making a file needs both write and search permission on its folder.
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// The job now open.
struct Job {
  bool open = false;
  bool failed = false;
  int fd = -1;
  // Above 0 only once a command has started; DestinationEndJob waits for a child only then.
  pid_t child = -1;
  // The SIGPIPE handling from before the job, which DestinationEndJob puts back.
  struct sigaction savedPipe {};
} job;

bool OpenPath(const std::string& path) {
  job.fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  return job.fd >= 0;
}

bool StartCommand(const std::vector<std::string>& args) {
  int ends[2];
  // Close-on-exec keeps the write end out of the command. If the command held a copy of it, its
  // input would never reach end of file and DestinationEndJob would wait for ever.
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
  // What the command says ("request id is ...") would land on the reader's screen.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, pipeSignal;
  sigemptyset(&none);
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  // Ignored signals stay ignored across exec, and OpenJob has just ignored SIGPIPE, so the command
  // is given the default action again along with an empty signal mask.
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &pipeSignal);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must stay unchanged until the spawn call
  // returns.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int rc = posix_spawnp(&job.child, args[0].c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(ends[0]);
  if (rc != 0) {
    job.child = -1;
    ::close(ends[1]);
    return false;
  }
  job.fd = ends[1];
  return true;
}

void OpenJob() {
  job = Job{};
  job.open = true;
  // A printer command that ends early must fail the write, not end the reader.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &job.savedPipe);
  PrinterDestination d = PrinterDestinationFromEnvironment();
  bool opened = false;
  if (d.kind == PrinterDestination::Kind::Path) opened = OpenPath(d.path);
  if (d.kind == PrinterDestination::Kind::Command) opened = StartCommand(d.args);
  // The job counts as open even when opening failed or there is no printer. Later writes then fail
  // at once instead of trying again, until DestinationEndJob resets the job.
  job.failed = !opened;
}

// The reader's own gathering of bytes into blocks.
char block[BlockSize];
std::size_t blockUsed = 0;
bool sentAny = false;
bool sendFailed = false;

}  // namespace

PrinterDestination PrinterDestinationFromEnvironment() {
  PrinterDestination d;
  std::string setting = GetEnv("TOME_PRINTER");
  if (setting.empty()) {
    if (!FindProgram("lp").empty()) {
      d.kind = PrinterDestination::Kind::Command;
      d.args = {"lp", "-o", "raw"};
      d.path = "lp";
    }
    return d;
  }
  if (setting[0] == '|') {
    // "|lp -o raw" gives "lp", "-o" and "raw". Quotes have no special meaning here, and a bar with
    // only blanks after it leaves Kind::None.
    d.args = SplitAtBlanks(std::string_view(setting).substr(1));
    if (d.args.empty()) return d;
    d.kind = PrinterDestination::Kind::Command;
    d.path = d.args[0];
    return d;
  }
  d.kind = PrinterDestination::Kind::Path;
  d.path = setting;
  return d;
}

bool DestinationReady() {
  PrinterDestination d = PrinterDestinationFromEnvironment();
  switch (d.kind) {
    case PrinterDestination::Kind::Path:
      return PathWritable(d.path);
    case PrinterDestination::Kind::Command:
      return !FindProgram(d.path).empty();
    case PrinterDestination::Kind::None:
      break;
  }
  return false;
}

bool DestinationWrite(std::string_view bytes) {
  if (!job.open) OpenJob();
  if (job.failed) return false;
  job.failed = !WriteWholly(job.fd, bytes.data(), bytes.size());
  return !job.failed;
}

bool DestinationEndJob() {
  if (!job.open) return true;
  bool ok = !job.failed;
  // The close comes before the wait, because a command that reads to the end of its input finishes
  // only once the pipe is closed.
  if (job.fd >= 0 && ::close(job.fd) != 0) ok = false;
  if (job.child > 0) {
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(job.child, &status, 0);
    } while (r < 0 && errno == EINTR);
    // A command killed by a signal fails the job just as a non-zero exit status does.
    if (r != job.child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
  }
  sigaction(SIGPIPE, &job.savedPipe, nullptr);
  job = Job{};
  return ok;
}

bool PrinterReady() {
  return ActiveBackend->PrinterReady();
}

bool PrinterSend(std::string_view bytes) {
  if (sendFailed) return false;
  while (!bytes.empty()) {
    // With 4000 bytes already in the block and 200 to send, 96 fill it up and are flushed, and the
    // other 104 start the next block.
    std::size_t n = std::min(bytes.size(), BlockSize - blockUsed);
    std::memcpy(block + blockUsed, bytes.data(), n);
    blockUsed += n;
    bytes.remove_prefix(n);
    if (blockUsed == BlockSize && !PrinterFlush()) return false;
  }
  return true;
}

bool PrinterFlush() {
  if (sendFailed) return false;
  if (blockUsed == 0) return true;
  sentAny = true;
  sendFailed = !ActiveBackend->PrinterWrite(std::string_view(block, blockUsed));
  // The block is emptied even when the write failed; its bytes are not sent a second time.
  blockUsed = 0;
  return !sendFailed;
}

bool EndPrintJob() {
  bool ok = PrinterFlush();
  // The backend's call stands before "&& ok" so that the job is ended even when the last flush
  // failed.
  if (sentAny) ok = ActiveBackend->EndPrintJob() && ok;
  blockUsed = 0;
  sentAny = false;
  sendFailed = false;
  return ok;
}

}  // namespace tome
