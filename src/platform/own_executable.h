// The running program's own file, which carries its book: /proc/self/exe, and
// where /proc is not mounted (an empty root, a bare container) the name the
// kernel was given to run, then argv[0] looked up along PATH as a shell would.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tome {

// A name that opens the program's file, and which file that is.
struct OwnFile {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
};
// Set by FindOwnExecutable.
inline std::optional<OwnFile> OwnExecutable;

// The names to try, best first: /proc/self/exe, execFn (AT_EXECFN), then argv0,
// which without a slash is looked for in each folder of pathList (an empty
// entry is the current folder).
std::vector<std::string> OwnExecutableCandidates(std::string_view execFn, std::string_view argv0,
                                                 std::string_view pathList);
// The first candidate that opens for reading as a regular file; a path other
// than /proc/self/exe is made absolute, links resolved.
std::optional<OwnFile> FirstReadableFile(const std::vector<std::string>& candidates);
// Sets OwnExecutable from this process's candidates; false, with a message
// saying what was tried, when none of them opens.
bool FindOwnExecutable(const char* argv0, std::string& problem);
// The absolute path, links resolved, that names the running program's file
// now; nullopt when it cannot be told or what is there now is not the file
// that runs (removed, or replaced).
std::optional<std::string> OwnExecutableName();

}  // namespace tome
