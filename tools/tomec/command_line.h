// tomec's command line: compile a book source into a reader or an image,
// extract a source from either, bind an image to a reader.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tome {

// Runs tomec with the arguments that follow the program name; the exit code
// (0 done, 1 failed and nothing written, 2 a wrong command line).
int RunTomec(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace tome
