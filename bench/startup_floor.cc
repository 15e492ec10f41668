// The floor of a start-up measurement: a program that writes a given first frame
// to the terminal and waits, doing nothing else. Linked statically.
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  static char frame[1 << 16];
  int fd = open(argv[1], O_RDONLY);
  ssize_t n = fd < 0 ? -1 : read(fd, frame, sizeof frame);
  if (n <= 0 || write(STDOUT_FILENO, frame, static_cast<size_t>(n)) != n) return 1;
  pause();
}
