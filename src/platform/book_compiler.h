// The book compiler installed with the reader, which makes a book of any file
// for the reader to show at once; and what the reader asks of the terminal
// before it hands over to it.
#pragma once

#include <string>
#include <vector>

namespace tome {

// tomec in the reader's own folder, else along PATH; empty when neither has one.
std::string FindBookCompiler(const std::string& readerFolder);
// Replaces this process by path with argv; only returns on failure, with its errno.
int ReplaceProcess(const std::string& path, const std::vector<std::string>& argv);

// Standard input is a pipe or a file, as text given to show comes: not a
// terminal, nor /dev/null or a socket that a script leaves a program.
bool StandardInputIsText();
bool StandardOutputIsTerminal();

}  // namespace tome
