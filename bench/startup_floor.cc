// The floor of a measurement: a program that writes a given first frame to the
// terminal, then answers each key read with the next of the given answers, and
// waits, doing nothing else. Linked statically. With --map FILE first, it does
// before its frame what no reader can spare: it reads the terminfo entry of
// TERM and maps FILE, the book, reading its first and last pages.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The file's bytes; false if it cannot be read.
bool ReadAll(const char* path, std::string& bytes) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  char buffer[1 << 16];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  return n == 0;
}

bool Send(const std::string& bytes) {
  return write(STDOUT_FILENO, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// The compiled entry of TERM, where curses looks first; false if none reads.
bool ReadTerminfo(std::string& entry) {
  const char* term = std::getenv("TERM");
  if (!term || !*term) return false;
  std::vector<std::string> folders;
  if (const char* own = std::getenv("TERMINFO")) folders.push_back(own);
  if (const char* home = std::getenv("HOME")) folders.push_back(std::string(home) + "/.terminfo");
  for (const char* f : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    folders.push_back(f);
  }
  for (const std::string& folder : folders) {
    if (ReadAll((folder + "/" + term[0] + "/" + term).c_str(), entry)) return true;
  }
  return false;
}

// Maps the book and reads a byte of its first and last pages; the sum, so
// that the reads are not left out.
int MapBook(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) return -1;
  void* at = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (at == MAP_FAILED) return -1;
  const auto* bytes = static_cast<const unsigned char*>(at);
  return bytes[0] + bytes[st.st_size - 1];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--map") == 0) {
    std::string entry;
    if (!ReadTerminfo(entry) || MapBook(argv[2]) < 0) return 1;
    argc -= 2;
    argv += 2;
  }
  if (argc < 2) return 2;
  // Read before anything is sent, so that answering is a read and a write.
  std::vector<std::string> sent(static_cast<std::size_t>(argc - 1));
  for (int i = 1; i < argc; ++i) {
    if (!ReadAll(argv[i], sent[i - 1])) return 1;
  }
  // Keys to answer arrive as they are typed, as the reader has them.
  termios modes;
  if (argc > 2 && tcgetattr(STDIN_FILENO, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  }
  if (!Send(sent[0])) return 1;
  for (std::size_t i = 1; i < sent.size(); ++i) {
    char key[64];
    if (read(STDIN_FILENO, key, sizeof key) <= 0 || !Send(sent[i])) return 1;
  }
  pause();
}
