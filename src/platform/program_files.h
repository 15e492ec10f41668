// Finding a program's file the way a PC user's names work on Linux, and
// starting it without a shell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tome {

// The entry of dir whose name equals spelled without regard to case and that is
// a regular file the user may execute, as dir/entry (dir "." gives the entry
// alone). Where several match, the one spelled so wins, then the all-lower-case
// one, then the first in byte order. Empty when none does.
std::string FindExecutableEntry(const std::string& dir, std::string_view spelled);
// The same for a folder.
std::string FindFolderEntry(const std::string& dir, std::string_view spelled);
// The executable file that a relative name ("prog", "sub/prog", "./prog")
// names under dir, each of its parts matched without regard to case ("." and
// ".." as they stand); empty when there is none.
std::string FindUnder(const std::string& dir, std::string_view relative);
// A regular file that the user may execute.
bool IsExecutableFile(const std::string& path);
// The directories of a PATH value, in order; empty entries are left out.
std::vector<std::string> PathDirectories(std::string_view path);
// Where DOS looks for a file by name: ".", then each directory of PATH.
std::vector<std::string> CurrentThenPath();
// Where a book's programs are looked for: the reader's own folder (where an
// author ships them beside the book), then the folders of PATH. A PATH entry
// that is not absolute ("", ".", "bin") is left out: it names a folder by
// where the reader happens to be started, which is no place the book chose.
// The reader's folder is left out too when anyone may write in it (/tmp).
std::vector<std::string> ProgramFolders();

// The words of a program line's parameters, split at blanks and tabs, with
// '...' and "..." grouping as a shell groups them: a quoted part keeps its
// blanks, and parts with no blank between them join into one word (a"b c"d is
// "ab cd"). Nothing else is special: no backslash escapes, no $, no globbing,
// no ;. Nothing for a quote that is not closed.
std::optional<std::vector<std::string>> ParameterWords(std::string_view params);
// The argument list of a start: path, then the parameters' words; nothing for
// a quote that is not closed.
std::optional<std::vector<std::string>> ProgramArguments(const std::string& path,
                                                         std::string_view params);
// Starts path with argv and the reader's environment, in its current directory
// and in the terminal's foreground (in the reader's process group), and waits
// for it to end; meanwhile the reader ignores Ctrl+C and Ctrl+\ as system(3)
// does. When the program stops (Ctrl+Z), stopAlong runs, as the shell's job
// stops with its program, and the program goes on once it returns. 0 when it
// ran (however it ended), else the errno of the start.
int StartAndWait(const std::string& path, const std::vector<std::string>& argv,
                 void (*stopAlong)());
// Starts path with params through the backend: the DOS error code of the start, 0 when it ran.
uint16_t LoadAndExecute(const std::string& path, std::string_view params);
// The DOS error code that a failed start stands for: 2 not found, 8 not enough
// memory, 5 access denied, 11 bad format, 31 anything else.
uint16_t DosErrorOfStart(int error);

}  // namespace tome
