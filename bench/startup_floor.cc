// The floor of a measurement: a program that writes a given first frame to the
// terminal, then answers each key read with the next of the given answers, and
// waits, doing nothing else. Linked statically.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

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

}  // namespace

int main(int argc, char** argv) {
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
