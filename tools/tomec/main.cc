// tomec: the book compiler and binder.
#include <cstdio>
#include <string>
#include <vector>

#include "tomec/command_line.h"

int main(int argc, char** argv) {
  return tome::RunTomec(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
