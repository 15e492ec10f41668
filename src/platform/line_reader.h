// A text file read line by line, its failures as results.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/short_string.h"

namespace tome {

class LineReader {
 public:
  enum class Read { Line, End, Failed };

  // The reader's texts are short; what lies past this many bytes is not read,
  // as if the file ended there, so that no file is too large to open.
  static constexpr std::size_t MostBytes = std::size_t{1} << 20;

  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader() { Close(); }

  // Only a regular file opens, never one that has to wait for a writer (a FIFO)
  // or a device, and only through links that may be followed (shared_folders.h).
  bool Open(const std::string& path);
  // Reads the lines of text held in memory instead, by the same rules; text
  // must outlive the reading.
  void OpenText(std::string_view text);
  // The next line without its end: CR LF or LF ends a line, and so does the
  // end of the file after at least one character. A longer line keeps its
  // first 255 characters; the rest up to its end is passed over.
  Read ReadLine(String255& line);
  // Errors in closing are of no interest to a reader.
  void Close();

 private:
  // The next byte, or -1 at the end, or -2 when a read failed.
  int NextByte();

  int fd_ = -1;
  bool inText_ = false;
  std::string_view text_;
  std::array<uint8_t, 4096> block_{};
  std::size_t blockUsed_ = 0;
  std::size_t blockFilled_ = 0;
  std::size_t bytesRead_ = 0;
};

}  // namespace tome
