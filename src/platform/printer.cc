#include "platform/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>

#include "platform/backend.h"
#include "platform/dos_services.h"
#include "platform/program_files.h"

extern char** environ;

namespace tome {

namespace {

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

// O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of
// waiting for one, and a device or FIFO that is full says so instead of
// holding the reader.
int OpenPath(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
}

// A device or FIFO that the readiness test opened, kept for the job: closing
// it again would give a FIFO's reader its end of file.
int heldFd = -1;

void LetHeldGo() {
  if (heldFd >= 0) ::close(heldFd);
  heldFd = -1;
}

bool PathReady(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return false;
    if (S_ISREG(st.st_mode)) return ::access(path.c_str(), W_OK) == 0;
    heldFd = OpenPath(path);
    return heldFd >= 0;
  }
  // Where a new file would be made.
  std::string folder = DirectoryOf(path);
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::access(folder.c_str(), W_OK | X_OK) == 0;
}

constexpr uint64_t GraceMs = 2000;

// The job now open.
struct Job {
  bool open = false;
  bool failed = false;
  int fd = -1;
  pid_t child = -1;
  // The command has been asked to end; SIGKILL follows at killAt.
  bool stopAsked = false;
  uint64_t killAt = 0;
  struct sigaction savedPipe {};
} job;

bool StartCommand(const std::vector<std::string>& args) {
  int ends[2];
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
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &pipeSignal);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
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
  // Only our end: the command reads its input as programs expect, blocking.
  ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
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
  if (d.kind == PrinterDestination::Kind::Path) {
    job.fd = heldFd >= 0 ? std::exchange(heldFd, -1) : OpenPath(d.path);
  }
  LetHeldGo();
  if (d.kind == PrinterDestination::Kind::Command) StartCommand(d.args);
  job.failed = job.fd < 0;
}

constexpr std::size_t BlockSize = 4096;
// How often a wait looks whether the print command has ended: its end wakes nobody.
constexpr int CommandLookMs = 100;

// The reader's own gathering of bytes into blocks.
std::string gathered;
bool sendFailed = false;

// Whole blocks, or with `all` everything, as far as the printer takes them.
PrinterState SendGathered(bool all) {
  if (sendFailed) return PrinterState::Failed;
  std::size_t start = 0;
  PrinterState state = PrinterState::Done;
  while (state == PrinterState::Done &&
         (gathered.size() - start >= BlockSize || (all && start < gathered.size()))) {
    std::size_t n = std::min(BlockSize, gathered.size() - start);
    std::size_t taken = 0;
    state = ActiveBackend->PrinterWrite(std::string_view(gathered).substr(start, n), taken);
    start += taken;
  }
  gathered.erase(0, start);
  if (state == PrinterState::Failed) {
    sendFailed = true;
    gathered.clear();
  }
  return state;
}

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
  LetHeldGo();
  PrinterDestination d = PrinterDestinationFromEnvironment();
  switch (d.kind) {
    case PrinterDestination::Kind::Path:
      return PathReady(d.path);
    case PrinterDestination::Kind::Command:
      return !FindProgram(d.path).empty();
    case PrinterDestination::Kind::None:
      break;
  }
  return false;
}

PrinterState DestinationWrite(std::string_view bytes, std::size_t& taken) {
  taken = 0;
  if (!job.open) OpenJob();
  if (job.failed) return PrinterState::Failed;
  while (taken < bytes.size()) {
    ssize_t n = ::write(job.fd, bytes.data() + taken, bytes.size() - taken);
    if (n > 0) {
      taken += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return PrinterState::Busy;
    } else if (n == 0 || errno != EINTR) {
      job.failed = true;
      return PrinterState::Failed;
    }
  }
  return PrinterState::Done;
}

PrinterState DestinationEndJob() {
  if (!job.open) {
    LetHeldGo();
    return PrinterState::Done;
  }
  if (job.fd >= 0 && ::close(job.fd) != 0) job.failed = true;
  job.fd = -1;
  if (job.child > 0) {
    int status = 0;
    pid_t r = ::waitpid(job.child, &status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR)) {
      if (job.stopAsked && job.killAt != 0 && ActiveBackend->Milliseconds() >= job.killAt) {
        ::kill(job.child, SIGKILL);
        job.killAt = 0;
      }
      return PrinterState::Busy;
    }
    if (r != job.child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) job.failed = true;
  }
  bool ok = !job.failed;
  sigaction(SIGPIPE, &job.savedPipe, nullptr);
  job = Job{};
  return ok ? PrinterState::Done : PrinterState::Failed;
}

void DestinationStopCommand() {
  if (job.child <= 0 || job.stopAsked) return;
  ::kill(job.child, SIGTERM);
  job.stopAsked = true;
  job.killAt = ActiveBackend->Milliseconds() + GraceMs;
}

int DestinationWaitFd() {
  return job.open ? job.fd : -1;
}

void AbandonPrintJob() {
  if (job.child > 0) ::kill(job.child, SIGTERM);
  if (job.fd >= 0) ::close(job.fd);
  if (job.open) sigaction(SIGPIPE, &job.savedPipe, nullptr);
  job = Job{};
  LetHeldGo();
  gathered.clear();
  sendFailed = false;
}

bool PrinterReady() {
  return ActiveBackend->PrinterReady();
}

PrinterState PrinterSend(std::string_view bytes) {
  if (sendFailed) return PrinterState::Failed;
  gathered.append(bytes);
  return SendGathered(false);
}

PrinterState PrinterFlush() {
  return SendGathered(true);
}

void WaitForPrinter() {
  ActiveBackend->Present();
  ActiveBackend->WaitForPrinter(CommandLookMs);
  CheckBreak();
}

PrinterState EndPrintJob() {
  gathered.clear();
  PrinterState state = ActiveBackend->EndPrintJob();
  if (state == PrinterState::Busy) return state;
  if (sendFailed) state = PrinterState::Failed;
  sendFailed = false;
  return state;
}

void StopPrintCommand() {
  ActiveBackend->StopPrintCommand();
}

}  // namespace tome
