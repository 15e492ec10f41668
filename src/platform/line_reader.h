// A text file read line by line, its failures as results.
#pragma once

#include <cstdio>
#include <string>

#include "platform/short_string.h"

namespace tome {

class LineReader {
 public:
  enum class Read { Line, End, Failed };

  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader() { Close(); }

  bool Open(const std::string& path);
  // The next line without its end: CR LF or LF ends a line, and so does the
  // end of the file after at least one character. A longer line keeps its
  // first 255 characters; the rest up to its end is passed over.
  Read ReadLine(String255& line);
  // Errors in closing are of no interest to a reader.
  void Close();

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace tome
