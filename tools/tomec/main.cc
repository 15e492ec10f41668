// tomec: binds a book image to the reader (and, in time, compiles book sources).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tomec/binder.h"

namespace {

constexpr const char* Usage =
    "usage: tomec --bind IMAGE -o OUT [--reader READER]\n"
    "\n"
    "  --bind IMAGE     write a reader that carries the book image IMAGE\n"
    "                   (a raw image of exactly 166880 bytes), replacing any\n"
    "                   book the reader carried before\n"
    "  -o OUT           the reader to write\n"
    "  --reader READER  the reader program to start from (default: the tome\n"
    "                   beside this tomec)\n"
    "  --help           this text\n";

std::string DefaultReader() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "tome";
  return (self.parent_path() / "tome").string();
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "tomec: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string image, out, reader;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    } else if (arg == "--bind") {
      if (!value(image)) return Fail("--bind needs an image file");
    } else if (arg == "-o") {
      if (!value(out)) return Fail("-o needs an output file");
    } else if (arg == "--reader") {
      if (!value(reader)) return Fail("--reader needs a reader program");
    } else {
      std::fputs(Usage, stderr);
      return Fail("unknown argument " + arg);
    }
  }
  if (image.empty() || out.empty()) {
    std::fputs(Usage, stderr);
    return 2;
  }
  if (reader.empty()) reader = DefaultReader();
  std::vector<uint8_t> bytes;
  std::string error;
  if (!tome::ReadWholeFile(image, bytes, error)) return Fail(error);
  if (!tome::BindReader(reader, bytes, out, error)) return Fail(error);
  return 0;
}
