#include "tomec/binder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "book/book_image.h"
#include "book/bound_book.h"

namespace tome {

namespace {

uint32_t ReadU32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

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

std::vector<uint8_t> StripBoundBook(const std::vector<uint8_t>& reader) {
  std::size_t size = reader.size();
  if (size < TrailerSize + ImageSize) return reader;
  const uint8_t* t = &reader[size - TrailerSize];
  if (std::memcmp(t, TrailerMagic.data(), TrailerMagic.size()) != 0) return reader;
  if (ReadU32(t + 8) != ImageSize) return reader;
  return {reader.begin(), reader.end() - static_cast<long>(TrailerSize + ImageSize)};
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
  std::string trailer = MakeTrailer(static_cast<uint32_t>(ImageSize));

  std::string temp = outPath + ".tmp-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot create " + outPath + ": " + std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, program.data(), program.size()) &&
            WriteAll(fd, image.data(), image.size()) &&
            WriteAll(fd, reinterpret_cast<const uint8_t*>(trailer.data()), trailer.size()) &&
            ::fchmod(fd, 0755) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), outPath.c_str()) != 0) {
    error = "cannot write " + outPath + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace tome
