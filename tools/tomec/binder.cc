#include "tomec/binder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "format/executable.h"
#include "format/layout.h"
#include "format/trailer.h"

namespace tome {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

namespace {

std::string Reason() {
  return std::strerror(errno);
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, to learn whether the last writes reached the file.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

mode_t Umask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// /dev/stdout and its kin name whatever a descriptor stands for, a file
// included; only the system makes links there, so they are written into.
bool DescriptorLink(const std::string& path) {
  return path == "/dev/stdout" || path == "/dev/stderr" || path.rfind("/dev/fd/", 0) == 0 ||
         path.rfind("/proc/self/fd/", 0) == 0;
}

std::string Folder(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                   ReadLimit limit) {
  bytes.clear();
  // Opening a pipe without a writer must not hang; reads wait for data again after.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    error = "cannot open " + path + ": " + Reason();
    return false;
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) {
    error = "cannot read " + path + ": " + Reason();
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = path + " is a folder, not a file";
    return false;
  }
  // A terminal would wait for someone to type the book.
  if (::isatty(fd.get())) {
    error = path + " is a terminal, not a file";
    return false;
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit.bytes) {
    error = path + " is " + limit.beyond;
    return false;
  }
  if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + path + ": " + Reason();
      return false;
    }
    if (n == 0) return true;
    if (bytes.size() + static_cast<std::size_t>(n) > limit.bytes) {
      error = path + " is " + limit.beyond;
      bytes.clear();
      return false;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
}

std::optional<std::vector<uint8_t>> CarriedImage(const std::vector<uint8_t>& reader) {
  Trailer t = ParseTrailer(reader, reader.size());
  if (t.kind != TrailerKind::Valid) return std::nullopt;
  auto begin = reader.begin() + static_cast<long>(t.imageOffset);
  return std::vector<uint8_t>(begin, begin + static_cast<long>(ImageSize));
}

std::optional<std::vector<uint8_t>> ReaderProgram(const std::vector<uint8_t>& reader,
                                                  const std::string& path, std::string& error) {
  ProgramFacts facts = ReadProgramFacts(reader);
  if (!facts.elf || !facts.readerMark) {
    error = path + " is not a tome reader" +
            (facts.elf       ? " (it lacks the mark every tome reader carries)"
             : facts.damaged ? " (a damaged program: its headers point outside the file)"
                             : " (not a program)") +
            "; give --reader a tome reader, such as the tome built beside tomec";
    return std::nullopt;
  }
  // Whatever follows the program, a book or what is left of one, goes.
  return std::vector<uint8_t>(reader.begin(), reader.begin() + static_cast<long>(facts.programEnd));
}

bool CheckOutput(const std::string& out, const std::vector<std::string>& inputs,
                 std::string& error) {
  if (out == "-") return true;
  struct stat link;
  if (::lstat(out.c_str(), &link) != 0) return true;
  struct stat target;
  bool resolves = ::stat(out.c_str(), &target) == 0;
  if (S_ISLNK(link.st_mode) && (!resolves || S_ISREG(target.st_mode)) && !DescriptorLink(out)) {
    error = out +
            " is a symbolic link; tomec does not write through links to files, so name "
            "the file itself or remove the link";
    return false;
  }
  if (!resolves) return true;
  for (const std::string& in : inputs) {
    struct stat st;
    if (::stat(in.c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino) {
      error = out + " is the same file as " + in + ", which tomec reads; writing it would lose it";
      return false;
    }
  }
  return true;
}

bool WriteOutput(const std::string& path, std::string_view bytes, OutputKind kind, std::FILE* out,
                 std::string& error) {
  if (path == "-") {
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    ok = std::fflush(out) == 0 && ok;
    if (!ok) error = "cannot write to standard output: " + Reason();
    return ok;
  }
  struct stat st;
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && (!S_ISREG(st.st_mode) || DescriptorLink(path))) {
    // Renaming over a device or a pipe would replace it.
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    bool ok = fd.get() >= 0 && WriteAll(fd.get(), bytes) && fd.Close();
    if (!ok) error = "cannot write " + path + ": " + Reason();
    return ok;
  }
  mode_t mode =
      exists ? st.st_mode & 07777 : (kind == OutputKind::Program ? 0777 : 0666) & ~Umask();
  std::string temp = Folder(path) + "/.tomec-XXXXXX";
  Descriptor fd(::mkstemp(temp.data()));
  if (fd.get() < 0) {
    error = "cannot create a file in " + Folder(path) + ": " + Reason();
    return false;
  }
  bool ok = WriteAll(fd.get(), bytes) && ::fchmod(fd.get(), mode) == 0;
  ok = fd.Close() && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + Reason();
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool MakeBoundReader(const std::string& readerPath, const std::vector<uint8_t>& image,
                     std::string& bound, std::string& error) {
  if (image.size() != ImageSize) {
    error = "a book image is exactly " + std::to_string(ImageSize) + " bytes; this one is " +
            std::to_string(image.size());
    return false;
  }
  std::vector<uint8_t> reader;
  if (!ReadWholeFile(readerPath, reader, error)) return false;
  std::optional<std::vector<uint8_t>> program = ReaderProgram(reader, readerPath, error);
  if (!program) return false;
  bound.assign(program->begin(), program->end());
  bound.append(image.begin(), image.end());
  bound += MakeTrailer(static_cast<uint32_t>(ImageSize));
  return true;
}

bool BindReader(const std::string& readerPath, const std::vector<uint8_t>& image,
                const std::string& outPath, std::string& error) {
  std::string bound;
  return MakeBoundReader(readerPath, image, bound, error) &&
         WriteOutput(outPath, bound, OutputKind::Program, nullptr, error);
}

}  // namespace tome
