/*
 * Resolves program names against real directories without regard to case, splits parameter text
 * into an argument list, and starts programs. FindUnder walks a relative name part by part;
 * folders and the final file both go through FindEntry, which differs only in the test it is
 * handed. LoadAndExecute builds the arguments, passes them to the active backend and turns the
 * resulting errno into a DOS code. StartAndWait does the spawning and waiting itself and changes
 * the process's signal handling while it runs.
 */
#include "platform/program_files.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/backend.h"
#include "platform/dos_services.h"
#include "platform/shared_folders.h"

extern char** environ;

namespace tome {

namespace {

// ASCII letters only and independent of the locale; other bytes, such as those of UTF-8 names,
// must match exactly.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsLowerCase(std::string_view s) {
  return std::none_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// dir must not be empty, since back() is called on it; FindEntry turns an empty dir away before it
// gets here.
std::string Join(const std::string& dir, const std::string& entry) {
  if (dir == ".") return entry;
  return dir.back() == '/' ? dir + entry : dir + "/" + entry;
}

// Lower ranks win.
int Rank(std::string_view entry, std::string_view spelled) {
  if (entry == spelled) return 0;
  return IsLowerCase(entry) ? 1 : 2;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FindEntry(const std::string& dir, std::string_view spelled,
                      bool (*fits)(const std::string&)) {
  if (spelled.empty() || dir.empty()) return {};
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return {};
  std::string best;
  // One worse than the worst rank, so the first entry that fits is taken whatever its case.
  int bestRank = 3;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry = e->d_name;
    if (!SameIgnoringCase(entry, spelled)) continue;
    int rank = Rank(entry, spelled);
    // Entries that cannot beat the best so far are dropped before fits, which costs a stat. For
    // "Prog", the entries "PROG", "prog" and "Prog" rank 2, 1 and 0, so the last wins in whatever
    // order readdir gives them.
    if (rank > bestRank || (rank == bestRank && entry >= best)) continue;
    // An entry of the wrong type never becomes best, so a folder named "prog" does not hide an
    // executable "PROG".
    if (!fits(Join(dir, std::string(entry)))) continue;
    best = entry;
    bestRank = rank;
  }
  ::closedir(d);
  return best.empty() ? std::string() : Join(dir, best);
}

}  // namespace

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  // The regular-file test matters because X_OK also succeeds on folders, where it means the right
  // to search.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string FindExecutableEntry(const std::string& dir, std::string_view spelled) {
  return FindEntry(dir, spelled, IsExecutableFile);
}

std::string FindFolderEntry(const std::string& dir, std::string_view spelled) {
  return FindEntry(dir, spelled, IsFolder);
}

std::string FindUnder(const std::string& dir, std::string_view relative) {
  std::string at = dir;
  // For "sub//prog" the first turn moves at to the entry matching "sub", the second skips the
  // empty part, and the third looks for the executable. A name ending in a slash leaves an empty
  // last part, for which FindEntry returns nothing.
  for (;;) {
    std::size_t slash = relative.find('/');
    std::string_view part = relative.substr(0, slash);
    if (slash == std::string_view::npos) return FindExecutableEntry(at, part);
    relative.remove_prefix(slash + 1);
    if (part.empty()) continue;
    at = part == "." || part == ".." ? Join(at, std::string(part)) : FindFolderEntry(at, part);
    if (at.empty()) return {};
  }
}

std::vector<std::string> PathDirectories(std::string_view path) {
  std::vector<std::string> dirs;
  while (!path.empty()) {
    std::size_t colon = path.find(':');
    std::string_view dir = path.substr(0, colon);
    if (!dir.empty()) dirs.emplace_back(dir);
    if (colon == std::string_view::npos) break;
    path.remove_prefix(colon + 1);
  }
  return dirs;
}

std::vector<std::string> CurrentThenPath() {
  std::vector<std::string> dirs{"."};
  for (std::string& d : PathDirectories(GetEnv("PATH"))) dirs.push_back(std::move(d));
  return dirs;
}

std::vector<std::string> ProgramFolders() {
  std::vector<std::string> dirs;
  std::string own = ProgramFolder();
  struct stat st;
  // A folder that cannot be examined is left out, as its permissions are unknown.
  if (!own.empty() && ::stat(own.c_str(), &st) == 0 && !IsSharedFolder(st)) dirs.push_back(own);
  for (std::string& d : PathDirectories(GetEnv("PATH"))) {
    if (d.starts_with('/')) dirs.push_back(std::move(d));
  }
  return dirs;
}

std::optional<std::vector<std::string>> ParameterWords(std::string_view params) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from word being empty, so that a quoted empty string still counts: a "" b gives
  // three words, the middle one empty.
  bool inWord = false;
  char quote = 0;
  for (char c : params) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word.push_back(c);
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is cleared before the next word.
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (quote != 0) return std::nullopt;
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::optional<std::vector<std::string>> ProgramArguments(const std::string& path,
                                                         std::string_view params) {
  std::optional<std::vector<std::string>> words = ParameterWords(params);
  if (!words) return std::nullopt;
  // By convention the first argument is the program itself.
  words->insert(words->begin(), path);
  return words;
}

int StartAndWait(const std::string& path, const std::vector<std::string>& argv,
                 void (*stopAlong)()) {
  std::vector<char*> args;
  // These pointers borrow from argv, which must stay unchanged until the spawn; posix_spawn does
  // not modify the strings.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The program gets the dispositions and mask a shell would give it, not ours.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  // Ignored signals stay ignored across an exec, so without this the program would inherit the
  // SIG_IGN set below and not react to Ctrl+C.
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction savedInt, savedQuit;
  // Set before the spawn, so that there is no moment when the program runs and Ctrl+C could still
  // end the reader.
  sigaction(SIGINT, &ignore, &savedInt);
  sigaction(SIGQUIT, &ignore, &savedQuit);

  pid_t pid = 0;
  // The error number is the return value, not errno, and path is used as it stands with no search
  // along PATH.
  int error = posix_spawn(&pid, path.c_str(), nullptr, &attr, args.data(), environ);
  for (int status = 0; error == 0;) {
    // WUNTRACED makes the wait return on a stop as well; without it Ctrl+Z would leave the reader
    // waiting.
    pid_t r = ::waitpid(pid, &status, WUNTRACED);
    if (r < 0 && errno == EINTR) continue;
    if (r != pid || !WIFSTOPPED(status)) break;
    // The terminal stays the program's: whoever continues us continues it too.
    stopAlong();
    ::kill(pid, SIGCONT);
  }

  // Reached after a failed start too, so the caller's handlers come back on both ways out.
  sigaction(SIGINT, &savedInt, nullptr);
  sigaction(SIGQUIT, &savedQuit, nullptr);
  posix_spawnattr_destroy(&attr);
  return error;
}

// An unclosed quote is reported as EINVAL, which has no case of its own in DosErrorOfStart and so
// comes out as 31.
uint16_t LoadAndExecute(const std::string& path, std::string_view params) {
  std::optional<std::vector<std::string>> argv = ProgramArguments(path, params);
  // The runner refuses an open quote before it hands the terminal over.
  if (!argv) return DosErrorOfStart(EINVAL);
  return DosErrorOfStart(ActiveBackend->RunProgram(path, *argv));
}

uint16_t DosErrorOfStart(int error) {
  switch (error) {
    case 0:
      return 0;
    case ENOENT:
    case ENOTDIR:
      return 2;
    case ENOMEM:
    case E2BIG:
      return 8;
    case EACCES:
    case EPERM:
      return 5;
    case ENOEXEC:
      return 11;
    default:
      return 31;
  }
}

}  // namespace tome
