/*
 * Splits a file into lines byte by byte, holding back each CR until the next byte shows whether it
 * belongs to the line end.
 */
#include "platform/line_reader.h"

namespace tome {

bool LineReader::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "rb");
  return file_ != nullptr;
}

LineReader::Read LineReader::ReadLine(String255& line) {
  line.Clear();
  if (file_ == nullptr) return Read::Failed;
  bool any = false;
  bool pendingCr = false;
  for (;;) {
    int c = std::getc(file_);
    if (c == EOF) {
      if (std::ferror(file_)) return Read::Failed;
      if (pendingCr) line.Push('\r');
      return any ? Read::Line : Read::End;
    }
    any = true;
    if (c == '\n') return Read::Line;
    // A CR counts as part of the end only when LF follows it.
    if (pendingCr) line.Push('\r');
    // "a", CR, LF gives "a", but "a", CR, "b", LF keeps the CR as part of the text.
    pendingCr = c == '\r';
    if (!pendingCr) line.Push(static_cast<uint8_t>(c));
  }
}

void LineReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace tome
