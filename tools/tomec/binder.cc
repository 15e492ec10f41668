#include "tomec/binder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "format/layout.h"
#include "format/trailer.h"

namespace tome {

namespace {

bool WriteAll(int fd, const uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

std::optional<std::vector<uint8_t>> CarriedImage(const std::vector<uint8_t>& reader) {
  Trailer t = ParseTrailer(reader, reader.size());
  if (t.kind != TrailerKind::Valid) return std::nullopt;
  auto begin = reader.begin() + static_cast<long>(t.imageOffset);
  return std::vector<uint8_t>(begin, begin + static_cast<long>(ImageSize));
}

std::vector<uint8_t> StripBoundBook(const std::vector<uint8_t>& reader) {
  Trailer t = ParseTrailer(reader, reader.size());
  if (t.kind != TrailerKind::Valid) return reader;
  return {reader.begin(), reader.begin() + static_cast<long>(t.imageOffset)};
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode,
                         std::string& error) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // A device or a pipe, such as /dev/null or /dev/stdout, is written into;
    // renaming over it would replace it.
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    bool ok = fd >= 0 && WriteAll(fd, data, bytes.size());
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    if (!ok) error = "cannot write " + path + ": " + std::strerror(errno);
    return ok;
  }
  // Through a symbolic link, the file it names is replaced and the link stays.
  std::error_code ec;
  std::string target =
      std::filesystem::is_symlink(path, ec) ? std::filesystem::canonical(path, ec).string() : path;
  if (ec) target = path;
  std::string temp = target + ".tmp-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, data, bytes.size()) && ::fchmod(fd, mode) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool BindReader(const std::string& readerPath, const std::vector<uint8_t>& image,
                const std::string& outPath, std::string& error) {
  if (image.size() != ImageSize) {
    error = "a book image is exactly " + std::to_string(ImageSize) + " bytes; this one is " +
            std::to_string(image.size());
    return false;
  }
  std::vector<uint8_t> reader;
  if (!ReadWholeFile(readerPath, reader, error)) return false;
  std::vector<uint8_t> program = StripBoundBook(reader);
  std::string bound(program.begin(), program.end());
  bound.append(image.begin(), image.end());
  bound += MakeTrailer(static_cast<uint32_t>(ImageSize));
  return WriteFileAtomically(outPath, bound, 0755, error);
}

}  // namespace tome
