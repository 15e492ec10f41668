// Compiling sources in tests and reading the result with the reader's own line access.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "book/book_image.h"
#include "book/line_access.h"
#include "tomec/compiler.h"

namespace tome {

// The image of a source that must compile; with the name tomec would read it
// under, as tomec compiles it.
inline std::vector<uint8_t> MustCompile(const std::string& source, const std::string& name = "") {
  CompileOutcome c = CompileSource(source, {}, name);
  if (c.image.empty()) {
    std::string why;
    for (const Diagnostic& d : c.diagnostics) why += FormatDiagnostic("source", d) + "\n";
    throw std::runtime_error("source does not compile:\n" + why);
  }
  return c.image;
}

// Makes the image the reader's book, as start-up would.
inline void LoadIntoReader(const std::vector<uint8_t>& image) {
  LoadImageBytes(image.data());
  LineCount = HeaderLineCount();
  SelectFirstStore();
}

inline std::string ReaderText(unsigned line, bool keepCodes = true) {
  String255 s;
  GetLineText(line, s, keepCodes);
  return std::string(s.View());
}

inline std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string GuidePath(const std::string& file) {
  return std::string(TOME_SOURCE_DIR) + "/books/guide/" + file;
}

}  // namespace tome
