/*
 * Joins a book image to a reader program, finds the parts of such a reader again, and does the
 * file reading and writing this takes. A bound reader is program, link block, help block, image
 * and trailer in that order, so the Carried functions start from the trailer at the end and work
 * towards the front. MakeBoundReader strips the given reader to its bare program through
 * ReaderProgram and gathers the new pieces, which WriteOutput then puts in place. Functions with
 * an error parameter fill it with a full sentence when they fail.
 */
#include "tomec/binder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "format/executable.h"
#include "format/large_image.h"
#include "format/layout.h"
#include "format/link_block.h"
#include "format/trailer.h"
#include "platform/shared_folders.h"
#include "tomec/temporary_file.h"

namespace tome {

// write may take fewer bytes than it was offered, so the view shrinks by what was taken until
// nothing is left. Empty input succeeds without a call. On failure part of the bytes may already
// be written.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since trying again could loop forever.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Stops at the first piece that fails; the pieces before it stay written.
bool WriteAll(int fd, std::span<const std::string_view> pieces) {
  for (std::string_view piece : pieces) {
    if (!WriteAll(fd, piece)) return false;
  }
  return true;
}

namespace {

// Reads errno, so call it before anything else can change it.
std::string Reason() {
  return std::strerror(errno);
}

// Owns one open descriptor and closes it on every way out of a function. Copying is barred because
// two owners would close the same number twice.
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
    // Given up before the close, so the destructor does not close the number a second time, even
    // if this close reports an error.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The mask can only be read by setting another, so it is zeroed and put straight back. It belongs
// to the whole process: nothing may create a file between the two calls.
mode_t Umask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Where an output goes, worked out from the folder it resolves to rather than
// from its spelling (/dev/fd/../../tmp/x is in /tmp).
struct Destination {
  std::string folder;  // resolved
  std::string name;    // the last component, as given
  std::string path;    // folder/name
  // /dev/stdout and its kin name whatever a descriptor stands for, a file
  // included; only the system makes links there, so they are written into.
  bool descriptor = false;
};

// Resolves only the folder, which must exist. The last component is left alone, so the file may be
// missing and callers can still see whether a link stands there.
std::optional<Destination> Resolve(const std::string& out, std::string& error) {
  std::size_t slash = out.rfind('/');
  // "x" gives ".", "/x" gives "/", and "a/b/x" gives "a/b".
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : out.substr(0, slash);
  Destination d;
  d.name = slash == std::string::npos ? out : out.substr(slash + 1);
  // "books/" ends up here with an empty name.
  if (d.name.empty() || d.name == "." || d.name == "..") {
    error = out + " names a folder, not a file";
    return std::nullopt;
  }
  // Given no buffer, realpath allocates the result, which has to be freed.
  char* resolved = ::realpath(folder.c_str(), nullptr);
  if (!resolved) {
    error = "cannot write " + out + ": " + folder + ": " + Reason();
    return std::nullopt;
  }
  d.folder = resolved;
  std::free(resolved);
  // The root is special so that "/x" does not become "//x".
  d.path = (d.folder == "/" ? "" : d.folder) + "/" + d.name;
  // Resolved like d.folder, so /dev/fd and /proc/self/fd compare equal when they lead to the same
  // place. Without /proc it stays empty, and only the two names in /dev count.
  std::string descriptors;
  if (char* fds = ::realpath("/proc/self/fd", nullptr)) {
    descriptors = fds;
    std::free(fds);
  }
  d.descriptor = (!descriptors.empty() && d.folder == descriptors) ||
                 (d.folder == "/dev" && (d.name == "stdout" || d.name == "stderr"));
  return d;
}

std::string OwnerName(uid_t uid) {
  struct passwd* pw = ::getpwuid(uid);
  return pw ? std::string(pw->pw_name) + " (uid " + std::to_string(uid) + ")"
            : "uid " + std::to_string(uid);
}

// Into a device, a pipe or what a descriptor link names, which renaming would
// replace. A pipe that nothing reads is refused rather than waited on.
bool WriteInto(const Destination& d, const std::string& shown,
               std::span<const std::string_view> bytes, std::string& error) {
  // Except for descriptor names, a link in the last place makes the open fail, even one put there
  // after the caller looked.
  int follow = d.descriptor ? 0 : O_NOFOLLOW;
  // O_NONBLOCK makes opening a pipe without a reader fail with ENXIO instead of waiting. It is
  // cleared below, so that a full pipe makes the writes wait rather than fail.
  Descriptor fd(::open(d.path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC | follow));
  if (fd.get() < 0) {
    error = errno == ENXIO ? shown + " is a pipe that nothing reads; start its reader first"
                           : "cannot write " + shown + ": " + Reason();
    return false;
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  if (!WriteAll(fd.get(), bytes) || !fd.Close()) {
    error = "cannot write " + shown + ": " + Reason();
    return false;
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                   ReadLimit limit) {
  bytes.clear();
  if (!LinksSafeToFollow(path)) {
    error = path +
            " is reached through a link in a shared folder that belongs to neither you nor "
            "the folder's owner; tomec does not follow such links";
    return false;
  }
  // Opening a pipe without a writer must not hang; reads wait for data again after.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    error = "cannot open " + path + ": " + Reason();
    return false;
  }
  // Asks about the open descriptor, not the path, so what is checked is what gets read.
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
    // Checked again while reading, because a pipe has no size to check beforehand and a file may
    // grow. Exactly limit.bytes still passes.
    if (bytes.size() + static_cast<std::size_t>(n) > limit.bytes) {
      error = path + " is " + limit.beyond;
      bytes.clear();
      return false;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
}

// Copies the image out. A missing, damaged or newer trailer all give nullopt, so a caller who must
// tell them apart has to call ParseTrailer.
std::optional<std::vector<uint8_t>> CarriedImage(const std::vector<uint8_t>& reader) {
  Trailer t = ParseTrailer(reader, reader.size());
  if (t.kind != TrailerKind::Valid) return std::nullopt;
  auto begin = reader.begin() + static_cast<long>(t.imageOffset);
  return std::vector<uint8_t>(begin, begin + static_cast<long>(t.imageLength));
}

// The help block ends where the image starts, so the parser is shown only the bytes before the
// image. Its verdict is passed on when not Valid, which lets the caller tell a damaged text from
// none.
CarriedText CarriedHelpText(const std::vector<uint8_t>& reader) {
  Trailer t = ParseTrailer(reader, reader.size());
  if (t.kind != TrailerKind::Valid) return {};
  std::span<const uint8_t> before(reader.data(), static_cast<std::size_t>(t.imageOffset));
  HelpBlock help = ParseHelpBlock(before, t.imageOffset);
  if (help.kind != TrailerKind::Valid) return {help.kind, {}};
  auto begin = reader.begin() + static_cast<long>(help.offset);
  return {TrailerKind::Valid, std::string(begin, begin + help.size)};
}

bool CarriesLinks(const std::vector<uint8_t>& reader) {
  Trailer t = ParseTrailer(reader, reader.size());
  if (t.kind != TrailerKind::Valid) return false;
  std::span<const uint8_t> before(reader.data(), static_cast<std::size_t>(t.imageOffset));
  HelpBlock help = ParseHelpBlock(before, t.imageOffset);
  // A damaged help block leaves it unknown where a link block before it would end.
  if (help.kind == TrailerKind::Damaged) return false;
  // help.offset is the start of the help text and of its block, so links end there. With no valid
  // help block they are looked for right before the image.
  uint64_t end = help.kind == TrailerKind::Valid ? help.offset : t.imageOffset;
  return ParseLinkBlock(before.first(static_cast<std::size_t>(end)), end).kind ==
         TrailerKind::Valid;
}

// Returns a copy of the bytes up to programEnd, provided they are an ELF program with the reader
// mark.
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

// Refuses an output that would go through a link or overwrite an input. WriteOutput looks for
// links again, since the path may change in between.
bool CheckOutput(const std::string& out, const std::vector<std::string>& inputs,
                 std::string& error) {
  if (out == "-") return true;
  std::optional<Destination> d = Resolve(out, error);
  if (!d) return false;
  struct stat link;
  // Nothing there yet means nothing to lose.
  if (::lstat(d->path.c_str(), &link) != 0) return true;
  if (S_ISLNK(link.st_mode) && !d->descriptor) {
    error = out +
            " is a symbolic link; tomec does not write through links, so name the file "
            "itself or remove the link";
    return false;
  }
  // stat follows links, so /dev/stdout redirected to an input file is caught as well.
  struct stat target;
  if (::stat(d->path.c_str(), &target) != 0) return true;
  for (const std::string& in : inputs) {
    struct stat st;
    // Device and inode identify the file itself, so "book", "./book" and a hard link to it all
    // match.
    if (::stat(in.c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino) {
      error = out + " is the same file as " + in + ", which tomec reads; writing it would lose it";
      return false;
    }
  }
  return true;
}

bool WriteOutput(const std::string& path, std::string_view bytes, OutputKind kind, std::FILE* out,
                 std::string& error) {
  return WriteOutput(path, std::span<const std::string_view>(&bytes, 1), kind, out, error);
}

// "-" goes to out, which is not used for other paths. Devices, pipes and descriptor names are
// written in place; a regular or new file is written beside its destination and renamed over it,
// so a failure leaves the old file whole.
bool WriteOutput(const std::string& path, std::span<const std::string_view> bytes, OutputKind kind,
                 std::FILE* out, std::string& error) {
  if (path == "-") {
    bool ok = true;
    for (std::string_view piece : bytes)
      ok = ok && std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
    // Flushes even after a failed write. Buffered bytes may meet a full disk only here, so this
    // result counts too.
    ok = std::fflush(out) == 0 && ok;
    if (!ok) error = "cannot write to standard output: " + Reason();
    return ok;
  }
  std::optional<Destination> d = Resolve(path, error);
  if (!d) return false;
  struct stat st;
  // A descriptor name is judged by what it stands for, other names by what lies there, so the link
  // check below can only refuse the latter.
  bool exists = (d->descriptor ? ::stat(d->path.c_str(), &st) : ::lstat(d->path.c_str(), &st)) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    error = path + " is a symbolic link; tomec does not write through links";
    return false;
  }
  if (exists && S_ISDIR(st.st_mode)) {
    error = path + " is a folder, not a file";
    return false;
  }
  if (exists && (!S_ISREG(st.st_mode) || d->descriptor)) return WriteInto(*d, path, bytes, error);
  // Replacing another's file would hand its name to us, with the mode it had.
  if (exists && st.st_uid != ::geteuid()) {
    error = path + " belongs to " + OwnerName(st.st_uid) +
            "; tomec replaces only its own user's files, so remove it or write elsewhere";
    return false;
  }
  // A replaced file keeps its permissions, but never setuid, setgid or sticky.
  mode_t mode = exists ? st.st_mode & 0777 : (kind == OutputKind::Program ? 0777 : 0666) & ~Umask();
  // In the destination's own folder, because rename cannot cross file systems.
  TemporaryFile temp(d->folder + "/.tomec-XXXXXX");
  if (temp.fd() < 0) {
    error = "cannot create a file in " + d->folder + ": " + Reason();
    return false;
  }
  // The mode is set before the rename, so the file never shows under its final name with other
  // permissions. With umask 022, a new program gets 0755 and other new output 0644.
  bool ok = WriteAll(temp.fd(), bytes) && ::fchmod(temp.fd(), mode) == 0;
  // Close comes first in the expression, so it runs even when writing failed.
  ok = temp.Close() && ok;
  if (!ok || ::rename(temp.path().c_str(), d->path.c_str()) != 0) {
    error = "cannot write " + path + ": " + Reason();
    return false;
  }
  temp.Keep();
  return true;
}

// Fills bound with pieces ready to write in order. bound.image is only a view of image, which must
// stay alive and unchanged as long as bound is used.
bool MakeBoundReader(const std::string& readerPath, const std::vector<uint8_t>& image,
                     BoundReader& bound, std::string& error,
                     const std::optional<std::string>& help,
                     std::string_view links) {
  bool large = CheckLargeImage(image).kind == LargeImageKind::Valid;
  if (image.size() != ImageSize && !large) {
    error = "a book image is exactly " + std::to_string(ImageSize) +
            " bytes, or a large image; this one is " + std::to_string(image.size()) +
            " bytes and neither";
    return false;
  }
  std::vector<uint8_t> reader;
  if (!ReadWholeFile(readerPath, reader, error)) return false;
  std::optional<std::vector<uint8_t>> program = ReaderProgram(reader, readerPath, error);
  if (!program) return false;
  if (help && help->size() > MaxHelpSize) {
    error = "a help text holds at most " + std::to_string(MaxHelpSize) + " bytes; this one has " +
            std::to_string(help->size());
    return false;
  }
  bound.program.assign(program->begin(), program->end());
  // Added as it stands, so links must already be a finished block, or empty for none. The help
  // text gets its block here, and an empty text still gets one, unlike nullopt.
  bound.program += links;
  if (help) bound.program += MakeHelpBlock(*help);
  bound.image = {reinterpret_cast<const char*>(image.data()), image.size()};
  bound.trailer =
      MakeTrailer(static_cast<uint32_t>(image.size()), large ? LargeTrailerFormat : TrailerFormat);
  return true;
}

// Joins the pieces into one string. bound keeps its old contents on failure.
bool MakeBoundReader(const std::string& readerPath, const std::vector<uint8_t>& image,
                     std::string& bound, std::string& error,
                     const std::optional<std::string>& help, std::string_view links) {
  BoundReader pieces;
  if (!MakeBoundReader(readerPath, image, pieces, error, help, links)) return false;
  bound.clear();
  for (std::string_view piece : pieces.Pieces()) bound += piece;
  return true;
}

// Nothing is written unless the whole reader could be built. No stream is passed on, so outPath
// must name a file, not "-".
bool BindReader(const std::string& readerPath, const std::vector<uint8_t>& image,
                const std::string& outPath, std::string& error,
                const std::optional<std::string>& help, std::string_view links) {
  BoundReader bound;
  return MakeBoundReader(readerPath, image, bound, error, help, links) &&
         WriteOutput(outPath, bound.Pieces(), OutputKind::Program, nullptr, error);
}

}  // namespace tome
