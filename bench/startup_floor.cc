// The floor of a measurement: a program that writes a given first frame to the
// terminal, then answers each key read with the next of the given answers, and
// waits, doing nothing else. Linked statically.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

char buffer[1 << 16];

// The file's bytes written to the terminal; false if either fails.
bool Send(const char* path) {
  int fd = open(path, O_RDONLY);
  ssize_t n = fd < 0 ? -1 : read(fd, buffer, sizeof buffer);
  if (fd >= 0) close(fd);
  return n >= 0 && write(STDOUT_FILENO, buffer, static_cast<size_t>(n)) == n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // Keys to answer arrive as they are typed, as the reader has them.
  termios modes;
  if (argc > 2 && tcgetattr(STDIN_FILENO, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  }
  if (!Send(argv[1])) return 1;
  for (int i = 2; i < argc; ++i) {
    char key[64];
    if (read(STDIN_FILENO, key, sizeof key) <= 0 || !Send(argv[i])) return 1;
  }
  pause();
}
