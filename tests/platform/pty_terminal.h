// A pseudo-terminal for driving the terminal backend in tests: the backend runs
// on the slave side; the test types keys into the master and reads what the
// backend sent.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/fresh_machine.h"
#include "platform/keyboard.h"
#include "platform/terminal/terminal_backend.h"

namespace tome {

class PtyTerminal {
 public:
  explicit PtyTerminal(int columns = 80, int rows = 25) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
      throw std::runtime_error("openpty failed");
    }
    input_ = fdopen(slave, "r");
    output_ = fdopen(dup(slave), "w");
  }
  ~PtyTerminal() {
    std::fclose(input_);
    std::fclose(output_);
    if (master_ >= 0) close(master_);
  }
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  std::FILE* Input() const { return input_; }
  std::FILE* Output() const { return output_; }

  // Bytes as a terminal sends them for keys, in one write.
  void Type(std::string_view bytes) const {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("write to pty failed");
    }
  }

  // Everything the backend has sent so far. A marker written after it to the
  // same terminal shows where it ends.
  std::string ReadOutput() const {
    constexpr std::string_view Marker = "\x1b]tome-test-marker\a";
    if (write(fileno(input_), Marker.data(), Marker.size()) !=
        static_cast<ssize_t>(Marker.size())) {
      throw std::runtime_error("write to pty failed");
    }
    std::string out;
    pollfd fd{master_, POLLIN, 0};
    char buffer[4096];
    while (out.size() < Marker.size() ||
           out.compare(out.size() - Marker.size(), Marker.size(), Marker) != 0) {
      if (poll(&fd, 1, 10000) <= 0) throw std::runtime_error("the marker never came back");
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) throw std::runtime_error("read from pty failed");
      out.append(buffer, static_cast<std::size_t>(n));
    }
    out.resize(out.size() - Marker.size());
    return out;
  }

  // A new size, and the signal a terminal sends with it.
  void Resize(int columns, int rows) const {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    std::raise(SIGWINCH);
  }

  // The terminal goes away, as when its window is closed.
  void HangUp() {
    close(master_);
    master_ = -1;
  }

  termios Modes() const {
    termios modes{};
    tcgetattr(fileno(input_), &modes);
    return modes;
  }

 private:
  int master_ = -1;
  std::FILE* input_ = nullptr;
  std::FILE* output_ = nullptr;
};

// The terminal backend on a pseudo-terminal of the given type, with the emulated
// PC switched on over it.
class PtyBackend {
 public:
  explicit PtyBackend(const char* term, int columns = 80, int rows = 25) : pty_(columns, rows) {
    if (const char* saved = std::getenv("TERM")) savedTerm_ = saved;
    setenv("TERM", term, 1);
    backend_ = MakeTerminalBackend(pty_.Input(), pty_.Output());
    StartFreshMachine(*backend_);
    KeyBuffer.clear();
  }
  ~PtyBackend() {
    backend_.reset();
    ActiveBackend = nullptr;
    KeyBuffer.clear();
    if (savedTerm_) {
      setenv("TERM", savedTerm_->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }
  PtyBackend(const PtyBackend&) = delete;
  PtyBackend& operator=(const PtyBackend&) = delete;

  Backend& backend() const { return *backend_; }
  PtyTerminal& pty() { return pty_; }

  // The keys that bytes typed in one write decode to. A marker key (Ctrl+A)
  // typed after them shows that everything before it has been decoded.
  std::vector<KeyEvent> KeysBeforeMarker(std::string_view bytes) const {
    constexpr KeyEvent Marker{1, 0};
    pty_.Type(std::string(bytes) + "\x01");
    std::vector<KeyEvent> keys;
    for (int wait = 0; wait < 50; ++wait) {
      backend_->WaitForKeys(KeyBuffer, 100);
      while (!KeyBuffer.empty()) {
        KeyEvent key = KeyBuffer.front();
        KeyBuffer.pop_front();
        if (key == Marker) return keys;
        keys.push_back(key);
      }
    }
    throw std::runtime_error("the marker key never arrived");
  }

  // For bytes that nothing may follow at once (a lone Esc): waits for `count`
  // keys, then briefly for any that should not be there.
  std::vector<KeyEvent> KeysFor(std::string_view bytes, std::size_t count) const {
    pty_.Type(bytes);
    for (int wait = 0; wait < 50 && KeyBuffer.size() < count; ++wait)
      backend_->WaitForKeys(KeyBuffer, 100);
    backend_->WaitForKeys(KeyBuffer, 100);
    std::vector<KeyEvent> keys(KeyBuffer.begin(), KeyBuffer.end());
    KeyBuffer.clear();
    return keys;
  }

 private:
  PtyTerminal pty_;
  std::optional<std::string> savedTerm_;
  std::unique_ptr<Backend> backend_;
};

}  // namespace tome
