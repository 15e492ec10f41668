#include "platform/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <utility>

#include "format/cp437.h"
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

// The program as a shell would find it, but never by a PATH entry that names
// a folder relative to wherever the reader was started ("", ".", "bin"): an
// "lp" left in a download folder is not the printer. Empty when it is nowhere.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  for (const std::string& dir : PathDirectories(GetEnv("PATH"))) {
    if (!dir.starts_with('/')) continue;
    std::string candidate = dir + "/" + name;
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
  // What the command writes on its standard error, for the first line of it.
  int errorFd = -1;
  // The command has been asked to end; SIGKILL follows at killAt.
  bool stopAsked = false;
  uint64_t killAt = 0;
  // The SIGPIPE handling from before the job, which DestinationEndJob puts back.
  struct sigaction savedPipe {};
} job;

// The command's standard error: a file in memory that cannot grow past this,
// so that a command that says much neither waits for us to read it (as on a
// pipe) nor fills a disk; past it, its writes fail, which programs pass over.
constexpr off_t ErrorRoom = 64 << 10;

int ErrorFile() {
  int fd = ::memfd_create("tome-print-command-errors", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  if (::ftruncate(fd, ErrorRoom) != 0 ||
      ::fcntl(fd, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool StartCommand(const std::vector<std::string>& args) {
  std::string path = FindProgram(args[0]);
  if (path.empty()) return false;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  job.errorFd = ErrorFile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
  // What the command says ("request id is ...") would land on the reader's screen.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (job.errorFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, job.errorFd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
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
  int rc = posix_spawn(&job.child, path.c_str(), &actions, &attr, argv.data(), environ);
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

void CloseErrorFile() {
  if (job.errorFd >= 0) ::close(job.errorFd);
  job.errorFd = -1;
}

// One byte sequence of UTF-8 at the start of s, as the code point it stands
// for and its length; an ill-formed one stands for itself, one byte long.
char32_t NextCodePoint(std::string_view s, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(s[i]); };
  uint8_t lead = byte(0);
  length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
  if (lead < 0x80 || length == 1 || s.size() < length) {
    length = 1;
    return lead < 0x80 ? lead : 0xFFFD;
  }
  char32_t c = lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      length = 1;
      return 0xFFFD;
    }
    c = c << 6 | (byte(i) & 0x3F);
  }
  return c;
}

// The first line the command wrote on its standard error, as the screen shows
// text: code page 437, "?" for what it lacks and for control characters.
String80 FirstErrorLine() {
  String80 line;
  if (job.errorFd < 0) return line;
  char buffer[4 * String80::MaxLength()];
  ssize_t n = ::pread(job.errorFd, buffer, sizeof buffer, 0);
  if (n <= 0) return line;
  std::string_view text(buffer, static_cast<std::size_t>(n));
  // The file is as long as its room: what the command did not write is zeros.
  text = text.substr(0, std::min(text.find('\n'), text.find('\0')));
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  while (!text.empty() && !line.Full()) {
    std::size_t length = 1;
    char32_t c = NextCodePoint(text, length);
    text.remove_prefix(length);
    std::optional<uint8_t> shown = c < 32 || c == 127 ? std::nullopt : UnicodeToCp437(c);
    line.Push(shown.value_or('?'));
  }
  return line;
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
    if (r != job.child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      job.failed = true;
      PrintCommandFailed = true;
      PrintCommandError = FirstErrorLine();
    }
  }
  CloseErrorFile();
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
  CloseErrorFile();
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

PrinterState EndPrintJob() {
  PrintCommandFailed = false;
  PrintCommandError.Clear();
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

bool Backend::PrinterReady() {
  return DestinationReady();
}
PrinterState Backend::PrinterWrite(std::string_view bytes, std::size_t& taken) {
  return DestinationWrite(bytes, taken);
}
PrinterState Backend::EndPrintJob() {
  return DestinationEndJob();
}
void Backend::StopPrintCommand() {
  DestinationStopCommand();
}
void Backend::WaitForPrinter(KeyQueue& keys, int timeoutMs) {
  // A pipe or device says when it takes bytes again; a command's end is looked for now and then.
  int fd = DestinationWaitFd();
  if (fd >= 0) {
    WaitForWritable(keys, fd, -1);
  } else {
    WaitForKeys(keys, timeoutMs);
  }
}

void PrinterInit() {
  AbandonPrintJob();
  PrintCommandFailed = false;
  PrintCommandError.Clear();
}

}  // namespace tome
