/*
 * Splits a regular file or a text in memory into lines. ReadLine takes single bytes from NextByte,
 * which hides the two sources and refills block_ from the file as needed. Both ways of opening
 * close first, so one object can serve several sources in turn.
 */
#include "platform/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/shared_folders.h"

namespace tome {

bool LineReader::Open(const std::string& path) {
  Close();
  if (!LinksSafeToFollow(path)) return false;
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // Asks the descriptor, not the path, so the answer is about the very file that was opened.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void LineReader::OpenText(std::string_view text) {
  Close();
  inText_ = true;
  text_ = text.substr(0, MostBytes);
}

int LineReader::NextByte() {
  if (inText_) {
    if (text_.empty()) return -1;
    auto c = static_cast<uint8_t>(text_.front());
    text_.remove_prefix(1);
    return c;
  }
  if (blockUsed_ == blockFilled_) {
    // Caps each read at what is left of MostBytes; at 0 the file counts as ended.
    std::size_t room = std::min(block_.size(), MostBytes - bytesRead_);
    if (room == 0) return -1;
    ssize_t n;
    do {
      n = ::read(fd_, block_.data(), room);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -2;
    if (n == 0) return -1;
    blockUsed_ = 0;
    blockFilled_ = static_cast<std::size_t>(n);
    bytesRead_ += blockFilled_;
  }
  return block_[blockUsed_++];
}

LineReader::Read LineReader::ReadLine(String255& line) {
  line.Clear();
  if (fd_ < 0 && !inText_) return Read::Failed;
  bool any = false;
  bool pendingCr = false;
  for (;;) {
    int c = NextByte();
    if (c == -2) return Read::Failed;
    if (c == -1) {
      if (pendingCr) line.Push('\r');
      return any ? Read::Line : Read::End;
    }
    any = true;
    if (c == '\n') return Read::Line;
    // A CR counts as part of the end only when LF follows it.
    if (pendingCr) line.Push('\r');
    // A CR is held back until the next byte decides: "a", CR, CR, LF gives "a" and one CR.
    pendingCr = c == '\r';
    if (!pendingCr) line.Push(static_cast<uint8_t>(c));
  }
}

void LineReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  inText_ = false;
  text_ = {};
  blockUsed_ = 0;
  blockFilled_ = 0;
  bytesRead_ = 0;
}

}  // namespace tome
